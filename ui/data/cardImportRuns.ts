import type { DatabaseHandle, DatabaseStatements } from './database';

// Row ids grow with every insert, so the rows an import made are those above the largest ids before
// it. The import dialog is modal: while a run is recorded, nothing else adds areas, decks or notes.
const TRACKED = [
  { table: 'card_notes', column: 'last_note_rowid' },
  { table: 'cards', column: 'last_card_rowid' },
  { table: 'decks', column: 'last_deck_rowid' },
  { table: 'subject_areas', column: 'last_area_rowid' },
] as const;

/** Records that an import begins, in one statement, before it writes anything; returns the run's id. */
export async function beginCardImportRun(database: DatabaseHandle): Promise<string> {
  const id = crypto.randomUUID();
  const columns = TRACKED.map(({ column }) => column).join(', ');
  const largest = TRACKED.map(({ table }) => `(SELECT COALESCE(MAX(rowid), 0) FROM ${table})`).join(', ');
  await database.execute(`INSERT INTO card_import_runs (id, started_at, ${columns}) SELECT $1, $2, ${largest}`, [
    id,
    new Date().toISOString(),
  ]);
  return id;
}

/** A finished import is kept: only its record goes. */
export async function endCardImportRun(database: DatabaseStatements, id: string): Promise<void> {
  await database.execute('DELETE FROM card_import_runs WHERE id = $1', [id]);
}

/**
 * Removes, in one transaction, every note, card, deck and subject area an unfinished import made (their
 * images, reviews and media rows go with them by the cascades), and the record of the import.
 */
export async function undoUnfinishedCardImports(database: DatabaseHandle): Promise<void> {
  const runs = await database.select('SELECT id FROM card_import_runs LIMIT 1');
  if (runs.length === 0) return;
  await database.execute('BEGIN IMMEDIATE');
  try {
    // Notes first: their trigger takes their cards along; decks then take what was made inside them.
    for (const { table, column } of TRACKED) {
      await database.execute(`DELETE FROM ${table} WHERE rowid > (SELECT MIN(${column}) FROM card_import_runs)`);
    }
    await database.execute('DELETE FROM card_import_runs');
    await database.execute('COMMIT');
  } catch (error) {
    await database.execute('ROLLBACK').catch(() => undefined);
    throw error;
  }
}
