import type { DatabaseStatements } from '../../data/database';
import { SCHEMA_STATEMENTS } from '../../data/schemaStatements';

// The triggers that keep the derived rows as single cards and reviews go. Row by row they cost a deck
// deletion most of its time; the statements below make the same changes for all of the deck's rows at once.
const ROW_TRIGGERS = [
  'trg_card_review_facts_card_delete',
  'trg_card_review_facts_review_delete',
  'trg_deck_card_counts_delete',
  'trg_review_rating_counts_delete',
  'trg_review_slots_delete',
  'trg_review_spans_delete',
] as const;

function schemaStatement(name: string): string {
  const statement = SCHEMA_STATEMENTS.get(name);
  if (statement === undefined) throw new Error(`schema statement missing: ${name}`);
  return statement;
}

// Whether a review moment is one the page ranges by its own days: the condition of the span trigger's WHEN.
function rangedMoment(column: string): string {
  const when = /AFTER DELETE ON reviews WHEN ([\s\S]*)\nBEGIN /.exec(schemaStatement('trg_review_spans_delete'));
  if (when === null) throw new Error('the span trigger has no condition');
  return when[1].replaceAll('OLD.reviewed_at', column);
}

const SLOT = '(unixepoch(reviewed_at) * 1000 + CAST(substr(reviewed_at, 21, 3) AS INTEGER)) / 900000';

// The cards the deck's deletion takes: its own and, through the note trigger, the other cards of its notes.
const COLLECT_CARDS =
  'INSERT INTO temp.deleted_cards (id, deck_id, next_review_at) SELECT id, deck_id, next_review_at FROM cards ' +
  'WHERE deck_id = $1 OR note_id IN (SELECT id FROM card_notes WHERE deck_id = $1)';

const COLLECT_REVIEWS =
  'INSERT INTO temp.deleted_reviews (review_rowid, reviewed_at, rating) SELECT r.rowid, r.reviewed_at, r.rating ' +
  'FROM temp.deleted_cards AS c JOIN reviews AS r ON r.card_id = c.id';

const BULK_STATEMENTS = [
  'DELETE FROM card_review_facts WHERE card_id IN (SELECT id FROM temp.deleted_cards)',
  'UPDATE deck_card_counts SET cards = cards - gone.card_count, new_cards = new_cards - gone.new_count FROM ' +
    '(SELECT deck_id AS gone_deck, COUNT(*) AS card_count, SUM(next_review_at IS NULL) AS new_count FROM temp.deleted_cards GROUP BY deck_id) AS gone ' +
    'WHERE deck_card_counts.deck_id = gone.gone_deck',
  'DELETE FROM deck_card_counts WHERE deck_id IN (SELECT deck_id FROM temp.deleted_cards) AND cards <= 0',
  'UPDATE review_rating_counts SET reviews = reviews - gone.review_count FROM ' +
    '(SELECT rating AS gone_rating, COUNT(*) AS review_count FROM temp.deleted_reviews GROUP BY rating) AS gone WHERE review_rating_counts.rating = gone.gone_rating',
  'DELETE FROM review_rating_counts WHERE rating IN (SELECT rating FROM temp.deleted_reviews) AND reviews <= 0',
  `UPDATE review_slots SET reviews = reviews - gone.review_count, successful = successful - gone.successful_count FROM ` +
    `(SELECT ${SLOT} AS gone_slot, COUNT(*) AS review_count, SUM(rating >= 3) AS successful_count FROM temp.deleted_reviews ` +
    `WHERE ${rangedMoment('reviewed_at')} GROUP BY 1) AS gone WHERE review_slots.slot = gone.gone_slot`,
  `DELETE FROM review_slots WHERE slot IN (SELECT ${SLOT} FROM temp.deleted_reviews) AND reviews <= 0`,
  // In the table's order, so each page of it is changed once.
  'DELETE FROM reviews WHERE rowid IN (SELECT review_rowid FROM temp.deleted_reviews)',
  // Each moment leaves its span as the row trigger would; with the reviews gone, the spans end as they would.
  `INSERT INTO review_span_changes (removed_at) SELECT reviewed_at FROM temp.deleted_reviews ` +
    `WHERE ${rangedMoment('reviewed_at')} ORDER BY reviewed_at`,
];

/**
 * Deletes the deck's notes and cards with their reviews, inside the caller's transaction, and keeps the
 * derived rows as the row triggers would. The triggers come back before the transaction ends, so a crash
 * at any moment leaves them in place.
 */
export async function deleteDeckCards(statements: DatabaseStatements, deckId: string): Promise<void> {
  await statements.execute('CREATE TEMP TABLE IF NOT EXISTS deleted_cards (id, deck_id, next_review_at)');
  await statements.execute('CREATE TEMP TABLE IF NOT EXISTS deleted_reviews (review_rowid, reviewed_at, rating)');
  // Emptied before the transaction ends, and with it when it is rolled back.
  await statements.execute(COLLECT_CARDS, [deckId]);
  await statements.execute(COLLECT_REVIEWS);
  for (const trigger of ROW_TRIGGERS) await statements.execute(`DROP TRIGGER IF EXISTS ${trigger}`);
  for (const statement of BULK_STATEMENTS) await statements.execute(statement);
  await statements.execute('DELETE FROM card_notes WHERE deck_id = $1', [deckId]);
  await statements.execute('DELETE FROM cards WHERE id IN (SELECT id FROM temp.deleted_cards)');
  for (const trigger of ROW_TRIGGERS) await statements.execute(schemaStatement(trigger));
  await statements.execute('DELETE FROM temp.deleted_cards');
  await statements.execute('DELETE FROM temp.deleted_reviews');
}
