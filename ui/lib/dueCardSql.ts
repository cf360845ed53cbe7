// Due: never rated, or due at or before the given moment, compared by SQLite's datetime to the second.
// The moment is bound by the caller, so the page's clock decides what "now" is.
export function dueCardCondition(column: string, momentParameter: string): string {
  return `(${column} IS NULL OR datetime(${column}) <= datetime(${momentParameter}))`;
}

// A moment SQLite reads as its text order follows: a valid ISO 8601 UTC moment to the millisecond
// ("2025-06-15T10:00:00.000Z", day at most the month's 28th to 31st, no leap day), whose datetime is its own
// first 19 characters and whose instant is the one JavaScript reads.
export function regularMomentCondition(column: string): string {
  const part = (start: number) => `substr(${column}, ${start}, 2)`;
  return (
    `(typeof(${column}) = 'text' AND ` +
    `${column} GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND ` +
    `${part(6)} BETWEEN '01' AND '12' AND ${part(12)} < '24' AND ` +
    `(${part(9)} BETWEEN '01' AND '28' OR (${part(9)} IN ('29', '30') AND ${part(6)} <> '02') OR ` +
    `(${part(9)} = '31' AND ${part(6)} IN ('01', '03', '05', '07', '08', '10', '12'))))`
  );
}

// A due moment SQLite may read in a way its text order does not follow. Regular moments are due exactly when
// their text sorts before `dueMomentBound`. The text of the partial index idx_cards_deck_irregular_due.
export function irregularMomentCondition(column: string): string {
  return `${column} IS NOT NULL AND NOT ${regularMomentCondition(column)}`;
}

// The text every regular due moment at or before the given moment sorts below (see above).
export function dueMomentBound(momentParameter: string): string {
  return `replace(datetime(${momentParameter}), ' ', 'T') || '/'`;
}

/**
 * The due cards of one deck from its row `counts` of deck_card_counts, with the moment's `dueMomentBound` as
 * `counts.bound`: the kept never rated cards, the regular moments below the bound (a range of the schedule
 * index) and the irregular moments SQLite judges itself (a partial index, normally empty).
 */
export function keptDeckDueCount(counts: string, momentParameter: string): string {
  const irregular = irregularMomentCondition('c.next_review_at');
  const ofDeck = `FROM cards c WHERE c.deck_id = ${counts}.deck_id`;
  return (
    `${counts}.new_cards + (SELECT COUNT(*) ${ofDeck} AND c.next_review_at < ${counts}.bound) - ` +
    `(SELECT COUNT(*) ${ofDeck} AND ${irregular} AND c.next_review_at < ${counts}.bound) + ` +
    `(SELECT COUNT(*) ${ofDeck} AND ${irregular} AND ${dueCardCondition('c.next_review_at', momentParameter)})`
  );
}
