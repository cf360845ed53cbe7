import { describe, expect, it } from 'vitest';
import { SCHEMA_STEPS } from './schemaMigration';
import { SCHEMA_STATEMENTS, splitSqlStatements } from './schemaStatements';

// Column name -> definition, as the fresh-install DDL writes them.
function schemaColumns(table: string): Map<string, string> {
  const statement = SCHEMA_STATEMENTS.get(table);
  if (statement === undefined) throw new Error(`no table ${table}`);
  const body = statement.slice(statement.indexOf('(') + 1, statement.lastIndexOf(')'));
  const columns = new Map<string, string>();
  let depth = 0;
  let current = '';
  for (const char of body + ',') {
    if (char === '(') depth += 1;
    if (char === ')') depth -= 1;
    if (char === ',' && depth === 0) {
      const [name, ...definition] = current.trim().split(/\s+/);
      columns.set(name, definition.join(' '));
      current = '';
    } else {
      current += char;
    }
  }
  return columns;
}

describe('the open sequence and the fresh-install DDL', () => {
  it('runs every statement of the DDL exactly once', () => {
    const named = SCHEMA_STEPS.flatMap((step) => (step.kind === 'schema' || step.kind === 'announced-fill' ? [step.name] : []));
    expect([...named].sort()).toEqual([...SCHEMA_STATEMENTS.keys()].sort());
  });

  it('adds each column with the definition the DDL gives it, in the DDL order at the end of its table', () => {
    const added = new Map<string, string[]>();
    for (const step of SCHEMA_STEPS) {
      if (step.kind !== 'column') continue;
      const columns = schemaColumns(step.table);
      expect(columns.get(step.column), `${step.table}.${step.column}`).toBe(step.definition);
      added.set(step.table, [...(added.get(step.table) ?? []), step.column]);
    }
    for (const [table, columns] of added) {
      expect([...schemaColumns(table).keys()].slice(-columns.length)).toEqual(columns);
    }
  });

  it('splits a trigger body with an inner semicolon as one statement', () => {
    const statements = splitSqlStatements(
      '-- note\nCREATE TRIGGER IF NOT EXISTS t AFTER DELETE ON a\nBEGIN DELETE FROM b; END;\n\nCREATE INDEX IF NOT EXISTS i ON a (x);\n',
    );
    expect(statements).toEqual([
      'CREATE TRIGGER IF NOT EXISTS t AFTER DELETE ON a\nBEGIN DELETE FROM b; END',
      'CREATE INDEX IF NOT EXISTS i ON a (x)',
    ]);
  });
});
