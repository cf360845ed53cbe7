import { computeDecayFactor, default_w } from 'ts-fsrs';
import type { DatabaseReader } from '../data/database';
import { countOf } from '../lib/countOf';
import { CARD_ID_RANGES, cardIdRangeCondition, type CardIdRange } from './cardIdRanges';
import { LOW_RETRIEVABILITY, PROBLEM_CARD_LIMIT } from './problemCards';

// SQL narrows the insights down to the rows whose exact figures the page must work out: those SQL cannot
// read exactly as the page does, and those that may rank among the problem cards. Every other card is
// only counted. SQL's recall probability is within far less than this of the page's.
const RECALL_MARGIN = 1e-5;

const DAY_MS = 86_400_000;

// Further ahead than this, a due date lies after the forecast's last local day in every time zone.
const FORECAST_WINDOW_MS = 8 * DAY_MS;

// JSON holds no blob: a sent card with one is marked, and the page reads its columns again as they are.
function textOrNull(column: string): string {
  return `CASE WHEN typeof(${column}) = 'blob' THEN NULL ELSE ${column} END`;
}

const HOLDS_BLOB = "(typeof(c.fsrs_state) = 'blob' OR typeof(c.next_review_at) = 'blob' OR typeof(m.lt) = 'blob')";

const AS_STORED =
  'SELECT c.rowid AS k, c.fsrs_state AS s, c.next_review_at AS n, ' +
  '(SELECT r.rating FROM reviews r WHERE r.card_id = c.id ORDER BY r.reviewed_at DESC, r.id DESC LIMIT 1) AS l ' +
  'FROM cards c WHERE c.rowid IN (SELECT value FROM json_each($1))';

// Parameters: $1 the moment in milliseconds, $2 the end of the forecast window in milliseconds, $3 and $4 the
// forgetting curve's factor and decay, $5 the margin, $6 and $7 the range of card ids. Each card's state, newest
// rating and due moment come as card_review_facts keeps them, read deck by deck (CROSS JOIN keeps the decks
// outside, so each deck's part of the range is one stretch of the table's key). Two passes: the problem card
// shown last, then everything else in one aggregate.
// n: 0 counts as overdue (no due date, or before the moment), 1 is sent to the page, 2 lies past the forecast.
// A card sent only for its due moment is sent as that moment's milliseconds, unless SQLite could not read it.
function factsQuery(range: CardIdRange): string {
  return (
    'WITH judged AS NOT MATERIALIZED (SELECT card_id, n, lt, sure, has_state, due_ms, a, r, ' +
    `sure AND (a OR r < ${LOW_RETRIEVABILITY} - $5 OR lp >= 2) AS surely_problem, ` +
    `sure AND (a OR r < ${LOW_RETRIEVABILITY} + $5 OR lp >= 2) AS maybe_problem FROM (` +
    'SELECT f.card_id, f.lp, f.last_rating AS lt, f.sure, f.has_state, f.due_ms, f.la = 1 AS a, ' +
    'CASE WHEN NOT f.has_due THEN 0 WHEN f.due_ms IS NULL THEN 1 WHEN f.due_ms < $1 THEN 0 WHEN f.due_ms < $2 THEN 1 ELSE 2 END AS n, ' +
    'CASE WHEN f.st = 0 THEN 0.0 WHEN f.lr_ms IS NULL THEN 1.0 ' +
    `ELSE pow(1 + $3 * max(($1 - f.lr_ms) / ${DAY_MS}, 0) / f.sb, $4) END AS r ` +
    'FROM decks d CROSS JOIN card_review_facts f ON f.deck_id = d.id ' +
    `WHERE ${cardIdRangeCondition('f.card_id', range, '$6', '$7')})), ` +
    'last_shown AS MATERIALIZED (SELECT a, r FROM judged WHERE surely_problem ' +
    `ORDER BY a DESC, r ASC LIMIT 1 OFFSET ${PROBLEM_CARD_LIMIT - 1}), ` +
    'marked AS NOT MATERIALIZED (SELECT *, (NOT sure) OR (maybe_problem AND ' +
    '(NOT EXISTS (SELECT 1 FROM last_shown) OR a > (SELECT a FROM last_shown) OR ' +
    '(a = (SELECT a FROM last_shown) AND r <= (SELECT r FROM last_shown) + $5))) AS exact FROM judged) ' +
    'SELECT SUM(sure) - SUM(sure AND exact) AS reviewed, SUM(n = 0) AS overdue, ' +
    `json_group_array(json((SELECT json_array(c.rowid, CASE WHEN m.exact THEN ${textOrNull('c.fsrs_state')} END, ` +
    `CASE WHEN m.exact THEN ${textOrNull('m.lt')} END, CASE WHEN m.n = 1 THEN ${textOrNull('c.next_review_at')} END, ` +
    `m.exact, ${HOLDS_BLOB}) FROM cards c WHERE c.id = m.card_id))) ` +
    'FILTER (WHERE (m.exact AND m.has_state) OR (m.n = 1 AND m.due_ms IS NULL)) AS rows, ' +
    'json_group_array(m.due_ms) FILTER (WHERE m.n = 1 AND m.due_ms IS NOT NULL AND NOT (m.exact AND m.has_state)) AS soon ' +
    'FROM marked m'
  );
}

interface InsightFactsRow {
  reviewed: unknown;
  overdue: unknown;
  rows: string | null;
  soon: string | null;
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
  // The due moments, in milliseconds, of the cards due inside the forecast window that are not sent.
  dueSoon: number[];
}

// The curve of the scheduler's default weights, which the page's recall probabilities use.
export function insightFactsQuery(moment: Date, range: CardIdRange): { query: string; values: Array<number | string> } {
  const { factor, decay } = computeDecayFactor(default_w);
  const time = moment.getTime();
  return {
    query: factsQuery(range),
    values: [time, time + FORECAST_WINDOW_MS, factor, decay, RECALL_MARGIN, range.from, range.to ?? ''],
  };
}

interface SentRow extends SentCard {
  blob: boolean;
}

function sentCards(rows: string | null): SentRow[] {
  // A card removed while the range was read has no row.
  const parsed = (
    JSON.parse(rows ?? '[]') as Array<[number, string | null, unknown, string | null, number, number] | null>
  ).filter((row) => row !== null);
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
  const parts = await Promise.all(
    CARD_ID_RANGES.map((range) => {
      const { query, values } = insightFactsQuery(moment, range);
      return database.select<InsightFactsRow>(query, values);
    }),
  );
  const rows = parts.map((part) => part[0]);
  return {
    reviewed: rows.reduce((sum, row) => sum + countOf(row?.reviewed), 0),
    overdue: rows.reduce((sum, row) => sum + countOf(row?.overdue), 0),
    dueSoon: rows.flatMap((row) => JSON.parse(row?.soon ?? '[]') as number[]),
    sent: await withStoredValues(
      database,
      rows.flatMap((row) => sentCards(row?.rows ?? null)).sort((left, right) => left.key - right.key),
    ),
  };
}
