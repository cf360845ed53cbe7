import type { DatabaseHandle } from '../../data/database';
import { currentStreakDates } from '../currentStreak';
import { addLocalDays, startOfLocalDay, toLocalDateKey } from '../localDates';
import { DAY_RANGES_SOURCE, dayRangesParameter, localDayRange, localDayRanges } from './localDayRanges';

const REVIEW_DATES_BY_SQLITE =
  "SELECT DISTINCT date(reviewed_at, 'localtime') AS review_date FROM reviews ORDER BY review_date ASC";

const FIRST_AND_LAST_REVIEW =
  'SELECT (SELECT MIN(reviewed_at) FROM reviews) AS first_at, (SELECT MAX(reviewed_at) FROM reviews) AS last_at';

const DAYS_WITH_REVIEWS =
  `SELECT day FROM ${DAY_RANGES_SOURCE} ` +
  'WHERE EXISTS (SELECT 1 FROM reviews WHERE reviewed_at >= day_start AND reviewed_at < day_end) ORDER BY day ASC';

// Where the page's local days and SQLite's agree: SQLite moves moments outside these years to a
// similar year before it applies the time zone.
const FIRST_SAFE = Date.parse('1970-01-02T00:00:00.000Z');
const LAST_SAFE = Date.parse('2037-12-30T00:00:00.000Z');
const ISO_MOMENT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;

function safeMoment(value: unknown): Date | null {
  if (typeof value !== 'string' || !ISO_MOMENT.test(value)) return null;
  const moment = new Date(value);
  const time = moment.getTime();
  return time >= FIRST_SAFE && time <= LAST_SAFE ? moment : null;
}

/**
 * The distinct local dates of all reviews, oldest first: one probe of the review-time index per day between
 * the first and the last review instead of a date computed for every review. Moments the ranges cannot
 * judge like SQLite does fall back to SQLite's own dates.
 */
export async function readReviewDates(database: DatabaseHandle): Promise<string[]> {
  const [bounds] = await database.select<{ first_at: unknown; last_at: unknown }>(FIRST_AND_LAST_REVIEW);
  if (bounds?.first_at === null || bounds?.first_at === undefined) return [];
  const first = safeMoment(bounds.first_at);
  const last = safeMoment(bounds.last_at);
  if (first === null || last === null) {
    const rows = await database.select<{ review_date: string }>(REVIEW_DATES_BY_SQLITE);
    return rows.map((row) => row.review_date);
  }
  const ranges = localDayRanges(toLocalDateKey(first), toLocalDateKey(last));
  const rows = await database.select<{ day: string }>(DAYS_WITH_REVIEWS, [dayRangesParameter(ranges)]);
  return rows.map((row) => row.day);
}

export const FIRST_STREAK_PROBE = 64;

// The first day of a probe of `days` days that ends today.
export function firstProbedDay(now: Date, days: number): string {
  return toLocalDateKey(addLocalDays(startOfLocalDay(now), 1 - days));
}

/**
 * The current streak from the review days found among the days from `firstKey` to today, or null when the
 * run reaches `firstKey` and may go on before it.
 */
export function streakWithin(reviewDays: Iterable<string>, firstKey: string, now: Date): string[] | null {
  const streak = currentStreakDates(reviewDays, now);
  return streak.length > 0 && streak[streak.length - 1] === firstKey ? null : streak;
}

function probeIsSafe(firstKey: string, now: Date): boolean {
  return safeMoment(localDayRange(firstKey).start) !== null && safeMoment(localDayRange(toLocalDateKey(now)).end) !== null;
}

const FIRST_REVIEW = 'SELECT MIN(reviewed_at) AS first_at FROM reviews';

/**
 * The current streak's dates, newest first, as `currentStreakDates` gives them from all review dates: the
 * days back from today are probed, and when the run reaches the probe's first day, every day back to the
 * first review at once (no run goes on before it), so a streak of years costs two reads, not one per step.
 */
export async function readCurrentStreakDates(
  database: DatabaseHandle,
  now: Date,
  firstProbe = FIRST_STREAK_PROBE,
): Promise<string[]> {
  const today = toLocalDateKey(now);
  const probeKey = firstProbedDay(now, firstProbe);
  if (!probeIsSafe(probeKey, now)) return currentStreakDates(await readReviewDates(database), now);
  // The first review is read beside the probe, since a long streak needs it next.
  const [rows, [bounds]] = await Promise.all([
    database.select<{ day: string }>(DAYS_WITH_REVIEWS, [dayRangesParameter(localDayRanges(probeKey, today))]),
    database.select<{ first_at: unknown }>(FIRST_REVIEW),
  ]);
  const streak = streakWithin(
    rows.map((row) => row.day),
    probeKey,
    now,
  );
  if (streak !== null) return streak;
  const first = safeMoment(bounds?.first_at);
  if (first === null) return currentStreakDates(await readReviewDates(database), now);
  const firstKey = toLocalDateKey(first);
  const all = await database.select<{ day: string }>(DAYS_WITH_REVIEWS, [dayRangesParameter(localDayRanges(firstKey, today))]);
  return currentStreakDates(
    all.map((row) => row.day),
    now,
  );
}
