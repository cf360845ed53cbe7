import type { DatabaseReader } from './database';

// The first creation time of each part after the first: every part holds `partSize` cards or more, and
// cards created at the same moment stay in one part.
const PART_STARTS =
  'WITH RECURSIVE b(t) AS (SELECT (SELECT created_at FROM cards WHERE deck_id = $1 ORDER BY created_at LIMIT 1 OFFSET $2) ' +
  'UNION ALL SELECT (SELECT created_at FROM cards WHERE deck_id = $1 AND created_at > b.t ORDER BY created_at LIMIT 1 OFFSET $2 - 1) ' +
  'FROM b WHERE b.t IS NOT NULL) SELECT t FROM b WHERE t IS NOT NULL';

/** Where a deck's parts start, in creation order; none for a deck of one part. */
export async function deckPartStarts(database: DatabaseReader, deckId: string, partSize: number): Promise<string[]> {
  return (await database.select<{ t: string }>(PART_STARTS, [deckId, partSize])).map((row) => row.t);
}

/** The conditions on `c.created_at` of one part, bound to $2 (from) and $3 (before); the values bind in that order. */
export function deckPartRange(from: string | undefined, before: string | undefined): string {
  const lower = from === undefined ? '' : ' AND c.created_at >= $2';
  const upper = before === undefined ? '' : ' AND c.created_at < $3';
  return lower + upper;
}

/** Each part's bounds: from its start to the next part's start. */
export function deckParts(starts: readonly string[]): Array<{ from: string | undefined; before: string | undefined }> {
  return [undefined, ...starts].map((from, index) => ({ from, before: starts[index] }));
}
