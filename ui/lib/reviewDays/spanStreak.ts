import type { DatabaseReader } from '../../data/database';
import { addLocalDays, startOfLocalDay, toLocalDateKey } from '../localDates';
import { UNRANGED_REVIEW_DATES } from './reviewDaySql';

// The spans of ranged review moments (table review_spans) join reviews less than this far apart, so a local
// day at least this long between a span's first and last review holds a review.
const SPAN_GAP_MS = 72_000_000;

// No local day is longer than 36 hours, so a gap this long between two spans holds a whole day without reviews.
const CERTAIN_GAP_MS = 3 * 86_400_000;

const moment = (column: string) => `(unixepoch(${column}) * 1000 + CAST(substr(${column}, 21, 3) AS INTEGER))`;

// The spans from the newest one that begins before $1 back to the first gap that surely ends the streak, each
// with whether an older span exists; then the days SQLite gives the unranged reviews (normally none).
const STREAK_SPANS =
  'WITH RECURSIVE walk(first_at, last_at) AS (' +
  'SELECT * FROM (SELECT first_at, last_at FROM review_spans WHERE first_at < $1 ORDER BY first_at DESC LIMIT 1) ' +
  'UNION ALL SELECT s.first_at, s.last_at FROM walk INNER JOIN review_spans s ON s.first_at = ' +
  '(SELECT MAX(first_at) FROM review_spans WHERE first_at < walk.first_at) ' +
  `WHERE ${moment('walk.first_at')} - ${moment('s.last_at')} < ${CERTAIN_GAP_MS}) ` +
  'SELECT first_at, last_at, EXISTS (SELECT 1 FROM review_spans o WHERE o.first_at < walk.first_at) AS older FROM walk ' +
  `UNION ALL SELECT DISTINCT odd_day, NULL, NULL FROM (${UNRANGED_REVIEW_DATES})`;

interface SpanRow {
  first_at: string;
  last_at: string | null;
  older: unknown;
}

interface DaySpan {
  firstKey: string;
  lastKey: string;
}

export interface StreakSpans {
  // Newest first, as local dates.
  spans: DaySpan[];
  // Whether spans older than the last listed one exist.
  cut: boolean;
  unrangedDays: Set<string>;
}

export async function readStreakSpans(database: DatabaseReader, now: Date): Promise<StreakSpans> {
  const endOfToday = addLocalDays(startOfLocalDay(now), 1).toISOString();
  const rows = await database.select<SpanRow>(STREAK_SPANS, [endOfToday]);
  const ranged = rows.filter((row) => row.last_at !== null).sort((a, b) => (a.first_at < b.first_at ? 1 : -1));
  return {
    spans: ranged.map((row) => ({
      firstKey: toLocalDateKey(new Date(row.first_at)),
      lastKey: toLocalDateKey(new Date(row.last_at as string)),
    })),
    cut: ranged.length > 0 && Number(ranged[ranged.length - 1].older) === 1,
    unrangedDays: new Set(rows.filter((row) => row.last_at === null).map((row) => row.first_at)),
  };
}

const dayLength = (day: Date) => addLocalDays(day, 1).getTime() - day.getTime();

/**
 * The current streak's dates, newest first, as `currentStreakDates` gives them from all review dates; null
 * where the spans cannot tell: a day shorter than the spans' gap, or a run that goes on past the listed spans.
 */
export function streakFromSpans({ spans, cut, unrangedDays }: StreakSpans, now: Date): string[] | null {
  let index = 0;
  // Keys come newest first, so the span to look at only moves back.
  const spanned = (key: string) => {
    while (index < spans.length && spans[index].firstKey > key) index += 1;
    return index < spans.length && spans[index].lastKey >= key;
  };
  const oldestKey = spans.length > 0 ? spans[spans.length - 1].firstKey : null;
  let day = startOfLocalDay(now);
  const today = toLocalDateKey(day);
  if (!spanned(today) && !unrangedDays.has(today)) day = addLocalDays(day, -1);
  const streak: string[] = [];
  for (;;) {
    const key = toLocalDateKey(day);
    const inSpan = spanned(key);
    if (!inSpan && !unrangedDays.has(key)) return streak;
    if (inSpan && dayLength(day) < SPAN_GAP_MS) return null;
    if (!inSpan && cut && oldestKey !== null && key < oldestKey) return null;
    streak.push(key);
    day = addLocalDays(day, -1);
  }
}
