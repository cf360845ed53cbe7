import { getBackgroundDatabase } from '../../data/database';
import { dueMomentBound, irregularMomentCondition } from '../../lib/dueCardSql';

export interface NextDueCard {
  id: string;
  deckName: string;
  front: string;
  dueAt: string | null;
}

interface NextDueRow {
  id: string;
  deck_name: string;
  front: string;
  next_review_at: string | null;
}

// Never rated first, then due, then the soonest ahead, so the list fills with upcoming cards when few are due.
// Each group is read in its own order from an index and cut at the limit; the due test stays SQLite's per card.
const DUE_RANK = 'CASE WHEN datetime(c.next_review_at) <= datetime($1) THEN 1 ELSE 2 END';
// Ahead: the text of a regular moment sorts at or above the bound, so those start where the bound falls in the
// schedule index instead of after every due card; the others ahead lie in the index of irregular moments.
const ahead = (index: string) =>
  'SELECT c.id, d.name AS deck_name, c.front, c.next_review_at, 2 AS rank, c.next_review_at AS due_key, c.rowid AS row_order ' +
  `FROM cards c INDEXED BY ${index} INNER JOIN decks d ON d.id = c.deck_id`;
const NEXT_DUE_CARDS =
  'SELECT id, deck_name, front, next_review_at FROM (' +
  'SELECT * FROM (SELECT c.id, d.name AS deck_name, c.front, c.next_review_at, 0 AS rank, c.created_at AS due_key, c.rowid AS row_order ' +
  'FROM cards c INDEXED BY idx_cards_new_created INNER JOIN decks d ON d.id = c.deck_id WHERE c.next_review_at IS NULL ' +
  'ORDER BY c.created_at, c.rowid LIMIT $2) ' +
  'UNION ALL SELECT * FROM (SELECT c.id, d.name AS deck_name, c.front, c.next_review_at, 1 AS rank, c.next_review_at AS due_key, c.rowid AS row_order ' +
  `FROM cards c INDEXED BY idx_cards_next_review INNER JOIN decks d ON d.id = c.deck_id WHERE c.next_review_at IS NOT NULL AND ${DUE_RANK} = 1 ` +
  'ORDER BY c.next_review_at, c.rowid LIMIT $2) ' +
  `UNION ALL SELECT * FROM (SELECT * FROM (${ahead('idx_cards_next_review')} WHERE c.next_review_at >= ${dueMomentBound('$1')} AND ${DUE_RANK} = 2 ` +
  'ORDER BY c.next_review_at, c.rowid LIMIT $2) ' +
  `UNION ALL SELECT * FROM (${ahead('idx_cards_deck_irregular_due')} WHERE ${irregularMomentCondition('c.next_review_at')} AND ` +
  `c.next_review_at < ${dueMomentBound('$1')} AND ${DUE_RANK} = 2) ` +
  'ORDER BY due_key, row_order LIMIT $2)) ORDER BY rank, due_key, row_order LIMIT $2';

export async function listNextDueCards(limit = 5, now: Date = new Date()): Promise<NextDueCard[]> {
  const database = await getBackgroundDatabase();
  const rows = await database.select<NextDueRow>(NEXT_DUE_CARDS, [now.toISOString(), limit]);
  return rows.map((row) => ({ id: row.id, deckName: row.deck_name, front: row.front, dueAt: row.next_review_at ?? null }));
}
