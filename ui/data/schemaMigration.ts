import type { DatabaseHandle } from './database';
import { SCHEMA_STATEMENTS, type SchemaStatements } from './schemaStatements';

// One step of the open sequence. Every step is idempotent, so the whole sequence runs on every open
// and brings a file of any earlier version up to date. Tables come from the fresh-install DDL; on an
// older file they already exist with fewer columns, and the column steps add what is missing.
export type MigrationStep =
  | { kind: 'statement'; query: string }
  | { kind: 'schema'; name: string }
  | { kind: 'column'; table: string; column: string; definition: string }
  | { kind: 'legacy-notes' }
  // A fill that works through the whole collection, announced when `needed` (one row, column needed) reads 1.
  | { kind: 'announced-fill'; name: string; needed: string };

const schema = (name: string): MigrationStep => ({ kind: 'schema', name });
const column = (table: string, name: string, definition: string): MigrationStep => ({
  kind: 'column',
  table,
  column: name,
  definition,
});

export const CORE_SCHEMA_STEPS: readonly MigrationStep[] = [
  { kind: 'statement', query: 'PRAGMA foreign_keys = ON' },
  schema('decks'),
  schema('subject_areas'),
  schema('idx_subject_areas_name_nocase'),
  schema('cards'),
  column('cards', 'fsrs_state', 'TEXT'),
  column('cards', 'next_review_at', 'TEXT'),
  column('cards', 'last_review_at', 'TEXT'),
];

export const NOTE_SCHEMA_STEPS: readonly MigrationStep[] = [
  schema('card_notes'),
  column('cards', 'note_id', 'TEXT'),
  column('cards', 'template_key', "TEXT NOT NULL DEFAULT 'basic'"),
  schema('note_media'),
  schema('idx_card_notes_deck_type'),
  // Its forerunner held the deck alone; the wider index serves every read it served.
  { kind: 'statement', query: 'DROP INDEX IF EXISTS idx_card_notes_deck' },
  schema('idx_cards_note'),
  schema('idx_note_media_note'),
  schema('trg_cards_note_exists_insert'),
  schema('trg_cards_note_exists_update'),
  schema('trg_card_notes_delete_cards'),
  // After the triggers, so that the legacy updates pass the note check.
  { kind: 'legacy-notes' },
];

export const LATER_SCHEMA_STEPS: readonly MigrationStep[] = [
  schema('card_media'),
  schema('reviews'),
  schema('idx_cards_deck_note'),
  { kind: 'statement', query: 'DROP INDEX IF EXISTS idx_cards_deck_id' },
  schema('idx_cards_next_review'),
  schema('idx_reviews_card_id'),
  schema('idx_card_media_card'),
  schema('idx_reviews_reviewed_at'),
  schema('idx_reviews_rating'),
  schema('idx_reviews_card_rating'),
  schema('idx_reviews_card_latest'),
  schema('idx_cards_deck_schedule'),
  schema('idx_cards_deck_irregular_due'),
  schema('idx_reviews_unranged_days'),
  // Its forerunner held the reviews of 29 February too.
  { kind: 'statement', query: 'DROP INDEX IF EXISTS idx_reviews_unranged' },
  schema('idx_cards_deck_created'),
  schema('idx_cards_new_created'),
  column('decks', 'cover_path', 'TEXT'),
  column('decks', 'cover_mime_type', 'TEXT'),
  column('decks', 'cover_original_name', 'TEXT'),
  column('decks', 'subject_area_id', 'TEXT'),
  column('decks', 'sort_order', 'INTEGER NOT NULL DEFAULT 0'),
  schema('idx_decks_subject_area'),
  schema('app_settings'),
  schema('seed:app_settings'),
  column('app_settings', 'language', "TEXT NOT NULL DEFAULT 'de'"),
  column('app_settings', 'theme', "TEXT NOT NULL DEFAULT 'dark'"),
  column('app_settings', 'onboarding_completed', 'INTEGER NOT NULL DEFAULT 0'),
  schema('card_import_runs'),
  // The fill reads every card and review once, so it comes before the triggers that keep the rows from then on.
  schema('card_review_facts'),
  schema('idx_card_review_facts_card'),
  schema('card_review_facts_source'),
  {
    kind: 'announced-fill',
    name: 'seed:card_review_facts',
    needed: 'SELECT EXISTS (SELECT 1 FROM cards) AND NOT EXISTS (SELECT 1 FROM card_review_facts) AS needed',
  },
  schema('trg_card_review_facts_card_insert'),
  schema('trg_card_review_facts_card_update'),
  schema('trg_card_review_facts_card_delete'),
  schema('trg_card_review_facts_review_insert'),
  schema('trg_card_review_facts_review_delete'),
  schema('trg_card_review_facts_review_update'),
  // Each count is filled before the triggers that keep it from then on.
  schema('deck_card_counts'),
  schema('seed:deck_card_counts'),
  schema('trg_deck_card_counts_insert'),
  schema('trg_deck_card_counts_delete'),
  schema('trg_deck_card_counts_update'),
  schema('review_rating_counts'),
  schema('seed:review_rating_counts'),
  schema('trg_review_rating_counts_insert'),
  schema('trg_review_rating_counts_delete'),
  schema('trg_review_rating_counts_update'),
  // The spans are filled from the reviews per quarter hour.
  schema('review_slots'),
  {
    kind: 'announced-fill',
    name: 'seed:review_slots',
    // A collection whose reviews the page dates none of by its ranges finds nothing to fill, on every open.
    needed: 'SELECT NOT EXISTS (SELECT 1 FROM review_slots) AND EXISTS (SELECT 1 FROM reviews) AS needed',
  },
  schema('trg_review_slots_insert'),
  schema('trg_review_slots_delete'),
  schema('trg_review_slots_update'),
  schema('review_spans'),
  schema('seed:review_spans'),
  schema('review_span_changes'),
  schema('review_span_splits'),
  schema('trg_review_spans_add'),
  schema('trg_review_spans_remove'),
  schema('trg_review_spans_split'),
  schema('trg_review_spans_insert'),
  schema('trg_review_spans_delete'),
  schema('trg_review_spans_update'),
];

export const SCHEMA_STEPS: readonly MigrationStep[] = [...CORE_SCHEMA_STEPS, ...NOTE_SCHEMA_STEPS, ...LATER_SCHEMA_STEPS];

export async function addColumnIfMissing(
  handle: DatabaseHandle,
  table: string,
  columnName: string,
  definition: string,
): Promise<void> {
  const columns = await handle.select<{ name: string }>(`PRAGMA table_info(${table})`);
  if (columns.some((existing) => existing.name === columnName)) return;
  await handle.execute(`ALTER TABLE ${table} ADD COLUMN ${columnName} ${definition}`);
}

interface LegacyCardRow {
  id: string;
  deck_id: string;
  front: string;
  back: string;
  created_at: string;
}

// Cards from before notes existed each become a basic note of their own. `onFound` hears of them before the
// first one is written: a large older collection takes a while.
export async function migrateLegacyCardsToNotes(
  handle: DatabaseHandle,
  onFound: () => Promise<void> = async () => {},
): Promise<void> {
  // Blank ids (spaces only) sort below '!', so both parts read the note index instead of every card on each open.
  const cards = await handle.select<LegacyCardRow>(
    'SELECT id, deck_id, front, back, created_at FROM cards ' +
      "WHERE note_id IS NULL OR (note_id >= '' AND note_id < '!' AND TRIM(note_id) = '') ORDER BY rowid",
  );
  if (cards.length > 0) await onFound();
  for (const card of cards) {
    const noteId = `legacy:${card.id}`;
    const content = JSON.stringify({ front: card.front, back: card.back });
    await handle.execute(
      'INSERT OR IGNORE INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) ' +
        "VALUES ($1, $2, 'basic', $3, $4, $4)",
      [noteId, card.deck_id, content, card.created_at],
    );
    await handle.execute("UPDATE cards SET note_id = $1, template_key = 'basic' WHERE id = $2", [noteId, card.id]);
  }
}

/** Told before a step that works through the whole collection, with the stored interface language. */
export type PreparationListener = (storedLanguage: unknown) => void;

interface FillCheckRow {
  needed: number;
  language: unknown;
}

// Only a file from before the derived rows were kept needs them; it is filled once, and whoever waits for the
// open hears of it first (once per open), since that takes seconds on a large collection. True when filled.
async function fillWhenNeeded(
  handle: DatabaseHandle,
  needed: string,
  fill: string,
  onPreparing: PreparationListener,
): Promise<boolean> {
  const [check] = await handle.select<FillCheckRow>(
    `SELECT needed, (SELECT language FROM app_settings WHERE id = 1) AS language FROM (${needed})`,
  );
  if (check?.needed !== 1) return false;
  onPreparing(check.language);
  await handle.execute(fill);
  return true;
}

// The settings may not have their language column yet in a file this old.
async function storedLanguage(handle: DatabaseHandle): Promise<unknown> {
  try {
    const [row] = await handle.select<{ language: unknown }>('SELECT language FROM app_settings WHERE id = 1');
    return row?.language;
  } catch {
    return undefined;
  }
}

function schemaStatement(statements: SchemaStatements, name: string): string {
  const statement = statements.get(name);
  if (statement === undefined) throw new Error(`Schema statement missing: ${name}`);
  return statement;
}

export async function runMigrationSteps(
  handle: DatabaseHandle,
  steps: readonly MigrationStep[],
  statements: SchemaStatements = SCHEMA_STATEMENTS,
  onPreparing: PreparationListener = () => {},
): Promise<void> {
  let announced = false;
  for (const step of steps) {
    switch (step.kind) {
      case 'statement':
        await handle.execute(step.query);
        break;
      case 'schema':
        await handle.execute(schemaStatement(statements, step.name));
        break;
      case 'column':
        await addColumnIfMissing(handle, step.table, step.column, step.definition);
        break;
      case 'legacy-notes':
        await migrateLegacyCardsToNotes(handle, async () => {
          if (announced) return;
          announced = true;
          onPreparing(await storedLanguage(handle));
        });
        break;
      case 'announced-fill':
        if (await fillWhenNeeded(handle, step.needed, schemaStatement(statements, step.name), announced ? () => {} : onPreparing))
          announced = true;
        break;
    }
  }
}

export function ensureNoteSchema(handle: DatabaseHandle): Promise<void> {
  return runMigrationSteps(handle, NOTE_SCHEMA_STEPS);
}

export function migrateSchema(handle: DatabaseHandle, onPreparing?: PreparationListener): Promise<void> {
  return runMigrationSteps(handle, SCHEMA_STEPS, SCHEMA_STATEMENTS, onPreparing);
}
