// The check after a move on real damaged files: the verdict is the one SQLite's own full integrity check
// (the sqlite3 shell on the same file) gives, also for damage its quick check misses.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { closeDatabase, getDatabase } from '../../data/database';
import { findTestHost, resetPageData, useTestHostLifecycle } from '../../data/testing/testHost';
import { verifyDatabaseIntegrity } from './storageFlows';

const executable = findTestHost();
const FAILED = 'integrity failed';

function shell(file: string, sql: string): string {
  return execFileSync('sqlite3', [file, sql], { encoding: 'utf8' }).trim();
}

// Two tables with an index each; the damage is done to the closed file.
const DAMAGE: [string, boolean, (file: string) => void][] = [
  ['no', true, () => {}],
  [
    // Every page is still used once and in order, but each index now holds the other table's rows:
    // only the comparison of rows with their indexes finds it, which quick_check leaves out.
    'two indexes swapped',
    false,
    (file) => {
      const root = (name: string) => shell(file, `SELECT rootpage FROM sqlite_schema WHERE name = '${name}'`);
      const [first, second] = [root('idx_first'), root('idx_second')];
      shell(
        file,
        `PRAGMA writable_schema = ON; UPDATE sqlite_schema SET rootpage = CASE name WHEN 'idx_first' THEN ${second} ELSE ${first} END WHERE name IN ('idx_first', 'idx_second')`,
      );
    },
  ],
  [
    // The first index's own pages belong to no one any more, the second's to two of them.
    'one index pointing at the pages of another',
    false,
    (file) => {
      const root = shell(file, "SELECT rootpage FROM sqlite_schema WHERE name = 'idx_second'");
      shell(file, `PRAGMA writable_schema = ON; UPDATE sqlite_schema SET rootpage = ${root} WHERE name = 'idx_first'`);
    },
  ],
];

describe('the integrity check after a move', () => {
  const host = useTestHostLifecycle(executable);

  beforeEach(async () => {
    await resetPageData(host());
  });

  it.each(DAMAGE)('agrees with the full check of SQLite on a file with %s damage', async (_name, sound, damage) => {
    const database = await getDatabase();
    for (const statement of [
      'CREATE TABLE first_rows (value)',
      'CREATE INDEX idx_first ON first_rows (value)',
      'CREATE TABLE second_rows (value)',
      'CREATE INDEX idx_second ON second_rows (value)',
      'INSERT INTO first_rows VALUES (1), (2), (3)',
      'INSERT INTO second_rows VALUES (7), (8)',
    ]) {
      await database.execute(statement);
    }
    await closeDatabase();
    const file = join(host().configDir, 'tavori-learn.db');
    damage(file);
    expect(shell(file, 'PRAGMA integrity_check') === 'ok').toBe(sound);

    const verdict = verifyDatabaseIntegrity(FAILED);
    if (sound) await expect(verdict).resolves.toBeUndefined();
    else await expect(verdict).rejects.toThrow(FAILED);
  });
});
