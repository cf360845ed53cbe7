// The plain statement of the next due cards: the reference the differential test holds the page's read to.
import { getDatabase } from '../../data/database';

interface NextDueRow {
  id: string;
  deck_name: string;
  front: string;
  next_review_at: string | null;
}

const NEXT_DUE_CARDS =
  'SELECT c.id, d.name AS deck_name, c.front, c.next_review_at ' +
  'FROM cards c INNER JOIN decks d ON d.id = c.deck_id ' +
  'ORDER BY CASE WHEN c.next_review_at IS NULL THEN 0 ' +
  'WHEN datetime(c.next_review_at) <= datetime($1) THEN 1 ELSE 2 END, ' +
  'COALESCE(c.next_review_at, c.created_at) ASC ' +
  'LIMIT $2';

export async function referenceListNextDueCards(limit: number, now: Date) {
  const database = await getDatabase();
  const rows = await database.select<NextDueRow>(NEXT_DUE_CARDS, [now.toISOString(), limit]);
  return rows.map((row) => ({ id: row.id, deckName: row.deck_name, front: row.front, dueAt: row.next_review_at ?? null }));
}
