import schemaSql from './schema.sql?raw';

// The fresh-install DDL, keyed by the object each statement creates ("seed:<table>" for the seeding insert).
export type SchemaStatements = ReadonlyMap<string, string>;

export function splitSqlStatements(sql: string): string[] {
  const withoutComments = sql
    .split('\n')
    .filter((line) => !line.trimStart().startsWith('--'))
    .join('\n');
  return withoutComments
    .split(/;[ \t]*$/m)
    .map((statement) => statement.trim())
    .filter((statement) => statement !== '');
}

export function schemaObjectName(statement: string): string {
  const created = /^CREATE\s+(?:UNIQUE\s+)?(?:TABLE|INDEX|TRIGGER|VIEW)\s+IF\s+NOT\s+EXISTS\s+(\w+)/i.exec(statement);
  if (created) return created[1];
  const seeded = /^INSERT\s+OR\s+IGNORE\s+INTO\s+(\w+)/i.exec(statement);
  if (seeded) return `seed:${seeded[1]}`;
  throw new Error(`Unrecognised schema statement: ${statement.slice(0, 60)}`);
}

export function parseSchemaStatements(sql: string): SchemaStatements {
  const statements = new Map<string, string>();
  for (const statement of splitSqlStatements(sql)) {
    const name = schemaObjectName(statement);
    if (statements.has(name)) throw new Error(`Schema statement defined twice: ${name}`);
    statements.set(name, statement);
  }
  return statements;
}

export const SCHEMA_STATEMENTS: SchemaStatements = parseSchemaStatements(schemaSql);
