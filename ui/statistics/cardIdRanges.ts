// Reads over every card are cut into ranges of card ids, sent at once so that they can run side by side.
// Ids are mostly random UUIDs, so their first hex digit spreads the cards evenly; any other id falls in
// one of the ranges too, since every text sorts at or after '' and every blob after every text.
const BOUNDS = ['', '4', '8', 'c'];

/** Card ids from `from` up to, not including, `to`; no end when `to` is null. */
export interface CardIdRange {
  from: string;
  to: string | null;
}

export const CARD_ID_RANGES: readonly CardIdRange[] = BOUNDS.map((from, index) => ({
  from,
  to: BOUNDS[index + 1] ?? null,
}));

// The condition on `column` for one range, whose bounds are bound as the parameters `from` and `to`.
export function cardIdRangeCondition(column: string, range: CardIdRange, from: string, to: string): string {
  return range.to === null ? `${column} >= ${from}` : `${column} >= ${from} AND ${column} < ${to}`;
}
