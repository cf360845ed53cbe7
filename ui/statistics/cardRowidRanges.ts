import type { DatabaseReader } from '../data/database';

// Reads over every card are cut into this many ranges of rowids, sent at once so that they can run side by side.
const PARTS = 4;

/** Card rowids from `from` up to, not including, `to`. */
export interface RowidRange {
  from: number;
  to: number;
}

function rangesBetween(first: number, last: number): RowidRange[] {
  // Rowids past what a double holds exactly are read in one range, bounded beyond any 64-bit integer.
  if (!Number.isSafeInteger(first) || !Number.isSafeInteger(last)) return [{ from: -1e19, to: 1e19 }];
  const size = Math.ceil((last - first + 1) / PARTS);
  return Array.from({ length: PARTS }, (_, index) => ({
    from: first + index * size,
    to: index === PARTS - 1 ? last + 1 : first + (index + 1) * size,
  }));
}

// Ranges that together hold every card's rowid; none without cards.
export async function readCardRowidRanges(database: DatabaseReader): Promise<RowidRange[]> {
  const [bounds] = await database.select<{ first: unknown; last: unknown }>(
    'SELECT (SELECT min(rowid) FROM cards) AS first, (SELECT max(rowid) FROM cards) AS last',
  );
  if (bounds?.first === null || bounds?.first === undefined) return [];
  return rangesBetween(Number(bounds.first), Number(bounds.last));
}
