import { computeDecayFactor, default_w } from 'ts-fsrs';
import type { DatabaseReader } from '../data/database';
import { countOf } from '../lib/countOf';
import { readCardRowidRanges, type RowidRange } from './cardRowidRanges';
import { LOW_RETRIEVABILITY, PROBLEM_CARD_LIMIT } from './problemCards';

// SQL narrows the insights down to the rows whose exact figures the page must work out: those SQL cannot
// read exactly as the page does, and those that may rank among the problem cards. Every other card is
// only counted. SQL's recall probability is within far less than this of the page's.
const RECALL_MARGIN = 1e-5;

const DAY_MS = 86_400_000;

// Further ahead than this, a due date lies after the forecast's last local day in every time zone.
const FORECAST_WINDOW_MS = 8 * DAY_MS;

const STATE = 'c.fsrs_state';

// A key the stored text holds at most once: SQLite and JSON.parse then read the same one of its values.
function keyAtMostOnce(key: string): string {
  return `${STATE} NOT GLOB '*"${key}"*"${key}"*'`;
}

// Milliseconds since the epoch of text in the form toISOString writes, where JavaScript reads it as the same
// moment; NULL for any other value. SQLite keeps whole milliseconds, so its whole seconds and the text's
// milliseconds are the moment exactly, with one date parse.
function momentMs(column: string): string {
  return (
    `CASE WHEN typeof(${column}) = 'text' AND ${column} GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' ` +
    `AND substr(${column}, 12, 2) < '24' THEN unixepoch(${column}) * 1000 + CAST(substr(${column}, 21, 3) AS INTEGER) END`
  );
}

// Valid JSON text without escapes or booleans (SQLite reads true as 1), whose keys read below appear at most once.
// Its characters are its bytes: no NUL, behind which SQLite's JSON and GLOB see nothing, and nothing beyond ASCII.
// GLOB finds a character faster than instr.
const PLAIN_STATE = [
  `typeof(${STATE}) = 'text'`,
  `length(${STATE}) = length(CAST(${STATE} AS BLOB))`,
  `${STATE} NOT GLOB '*\\*'`,
  `${STATE} NOT GLOB '*true*'`,
  `${STATE} NOT GLOB '*false*'`,
  keyAtMostOnce('state'),
  keyAtMostOnce('stability'),
  keyAtMostOnce('lapses'),
  keyAtMostOnce('last_review'),
  `json_valid(${STATE})`,
].join(' AND ');

function field(path: string, name: string): string {
  return `CASE WHEN json_valid(${STATE}) THEN json_extract(${STATE}, '$.${path}') END AS ${name}`;
}

const LAST_REVIEW = 'FROM reviews r WHERE r.card_id = c.id ORDER BY r.reviewed_at DESC, r.id DESC LIMIT 1';

// JSON holds no blob: a sent card with one is marked, and the page reads its columns again as they are.
function textOrNull(column: string): string {
  return `CASE WHEN typeof(${column}) = 'blob' THEN NULL ELSE ${column} END`;
}

// The newest review's rating, read once per card. A rating is never NULL, so NULL means no review.
const LAST_RATING = `(SELECT r.rating ${LAST_REVIEW})`;

const HOLDS_BLOB = "(typeof(c.fsrs_state) = 'blob' OR typeof(c.next_review_at) = 'blob' OR typeof(t.lt) = 'blob')";

const AS_STORED =
  `SELECT c.rowid AS k, c.fsrs_state AS s, c.next_review_at AS n, ${LAST_RATING} AS l ` +
  'FROM cards c WHERE c.rowid IN (SELECT value FROM json_each($1))';

// 1 when the card's last rating is Again, 0 when it is another number or there is none, 2 for anything else.
const LAST_AGAIN = "CASE WHEN lt IS NULL THEN 0 WHEN typeof(lt) NOT IN ('integer', 'real') THEN 2 WHEN lt = 1 THEN 1 ELSE 0 END";

// OFFSET 0 keeps SQLite from copying a column's expression into every place that reads it.
const EACH_ONCE = 'LIMIT -1 OFFSET 0';

// Parameters: $1 the moment in milliseconds, $2 the end of the forecast window in milliseconds, $3 and $4 the
// forgetting curve's factor and decay, $5 the margin, $6 and $7 the range of card rowids, end excluded.
// n: 0 counts as overdue (no due date, or before the moment), 1 is sent to the page, 2 lies past the forecast.
const FACTS =
  'WITH judged AS MATERIALIZED (SELECT k, n, lt, sure, a, r, ' +
  `sure AND (a OR r < ${LOW_RETRIEVABILITY} - $5 OR lp >= 2) AS surely_problem, ` +
  `sure AND (a OR r < ${LOW_RETRIEVABILITY} + $5 OR lp >= 2) AS maybe_problem FROM (` +
  'SELECT k, lp, lt, la = 1 AS a, ' +
  'CASE WHEN due IS NULL THEN 0 WHEN due_ms IS NULL THEN 1 WHEN due_ms < $1 THEN 0 WHEN due_ms < $2 THEN 1 ELSE 2 END AS n, ' +
  "(plain AND la <> 2 AND typeof(st) = 'integer' AND typeof(lp) = 'integer' AND (st = 0 OR " +
  "(typeof(sb) IN ('integer', 'real') AND sb BETWEEN 0.01 AND 1e9 AND (lr IS NULL OR lr_ms IS NOT NULL)))) AS sure, " +
  `CASE WHEN st = 0 THEN 0.0 WHEN lr IS NULL THEN 1.0 ELSE pow(1 + $3 * max(($1 - lr_ms) / ${DAY_MS}, 0) / sb, $4) END AS r ` +
  `FROM (SELECT *, ${momentMs('lr')} AS lr_ms, ${LAST_AGAIN} AS la FROM (` +
  `SELECT c.rowid AS k, c.next_review_at AS due, ${momentMs('c.next_review_at')} AS due_ms, ` +
  `${LAST_RATING} AS lt, ${PLAIN_STATE} AS plain, ` +
  `${field('state', 'st')}, ${field('stability', 'sb')}, ${field('lapses', 'lp')}, ${field('last_review', 'lr')} ` +
  `FROM cards c INNER JOIN decks d ON d.id = c.deck_id WHERE c.rowid >= $6 AND c.rowid < $7 ${EACH_ONCE}) ` +
  `${EACH_ONCE}) ${EACH_ONCE})), ` +
  'last_shown AS MATERIALIZED (SELECT a, r FROM judged WHERE surely_problem ' +
  `ORDER BY a DESC, r ASC LIMIT 1 OFFSET ${PROBLEM_CARD_LIMIT - 1}), ` +
  'candidates AS MATERIALIZED (SELECT k FROM judged WHERE maybe_problem AND ' +
  '(NOT EXISTS (SELECT 1 FROM last_shown) OR a > (SELECT a FROM last_shown) OR ' +
  '(a = (SELECT a FROM last_shown) AND r <= (SELECT r FROM last_shown) + $5))) ' +
  'SELECT (SELECT COUNT(*) FROM judged WHERE sure) - (SELECT COUNT(*) FROM candidates) AS reviewed, ' +
  '(SELECT COUNT(*) FROM judged WHERE n = 0) AS overdue, ' +
  `(SELECT json_group_array(json_array(c.rowid, CASE WHEN t.exact THEN ${textOrNull('c.fsrs_state')} END, ` +
  `CASE WHEN t.exact THEN ${textOrNull('t.lt')} END, CASE WHEN t.n = 1 THEN ${textOrNull('c.next_review_at')} END, t.exact, ${HOLDS_BLOB})) ` +
  'FROM (SELECT k, n, lt, (NOT sure) OR k IN candidates AS exact FROM judged) t INNER JOIN cards c ON c.rowid = t.k ' +
  "WHERE (t.exact AND c.fsrs_state IS NOT NULL AND c.fsrs_state <> '') OR t.n = 1) AS rows";

interface InsightFactsRow {
  reviewed: unknown;
  overdue: unknown;
  rows: string | null;
}

/** A card the page works out itself: its state when `exact`, its due date when that is not null. */
export interface SentCard {
  key: number;
  state: string | null;
  lastRating: unknown;
  nextReviewAt: string | null;
  exact: boolean;
}

export interface InsightFacts {
  // Cards SQL read to a recall probability and left to the page only as counted.
  reviewed: number;
  // Cards without a due date or due before the moment, not sent.
  overdue: number;
  // In the order of the cards, as the problem ranking keeps it among equals.
  sent: SentCard[];
}

// The curve of the scheduler's default weights, which the page's recall probabilities use.
export function insightFactsQuery(moment: Date, range: RowidRange): { query: string; values: number[] } {
  const { factor, decay } = computeDecayFactor(default_w);
  const time = moment.getTime();
  return { query: FACTS, values: [time, time + FORECAST_WINDOW_MS, factor, decay, RECALL_MARGIN, range.from, range.to] };
}

interface SentRow extends SentCard {
  blob: boolean;
}

function sentCards(rows: string | null): SentRow[] {
  const parsed = JSON.parse(rows ?? '[]') as Array<[number, string | null, unknown, string | null, number, number]>;
  return parsed.map(([key, state, lastRating, nextReviewAt, exact, blob]) => ({
    key,
    state,
    lastRating,
    nextReviewAt,
    exact: exact === 1,
    blob: blob === 1,
  }));
}

interface StoredRow {
  k: number;
  s: unknown;
  n: unknown;
  l: unknown;
}

// The host's own rendering of a blob, as the page's other reads receive it.
async function withStoredValues(database: DatabaseReader, cards: SentRow[]): Promise<SentCard[]> {
  const marked = cards.filter((card) => card.blob);
  if (marked.length === 0) return cards;
  const rows = await database.select<StoredRow>(AS_STORED, [JSON.stringify(marked.map((card) => card.key))]);
  const byKey = new Map(rows.map((row) => [Number(row.k), row]));
  return cards.map((card) => {
    const stored = byKey.get(card.key);
    if (!card.blob || stored === undefined) return card;
    // A blob due date is always sent; a due date in text was sent or counted as it stands.
    return {
      ...card,
      state: card.exact ? (stored.s as string | null) : null,
      lastRating: card.exact ? stored.l : card.lastRating,
      nextReviewAt: Array.isArray(stored.n) ? (stored.n as unknown as string) : card.nextReviewAt,
    };
  });
}

export async function readInsightFacts(database: DatabaseReader, moment: Date): Promise<InsightFacts> {
  const ranges = await readCardRowidRanges(database);
  const parts = await Promise.all(
    ranges.map((range) => {
      const { query, values } = insightFactsQuery(moment, range);
      return database.select<InsightFactsRow>(query, values);
    }),
  );
  const rows = parts.map((part) => part[0]);
  return {
    reviewed: rows.reduce((sum, row) => sum + countOf(row?.reviewed), 0),
    overdue: rows.reduce((sum, row) => sum + countOf(row?.overdue), 0),
    sent: await withStoredValues(
      database,
      rows.flatMap((row) => sentCards(row?.rows ?? null)).sort((left, right) => left.key - right.key),
    ),
  };
}
