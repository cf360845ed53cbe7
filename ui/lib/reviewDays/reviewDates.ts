import type { DatabaseReader } from '../../data/database';
import { currentStreakDates } from '../currentStreak';
import { addLocalDays, startOfLocalDay, toLocalDateKey } from '../localDates';
import { DAY_RANGES_SOURCE, dayRangesParameter } from './localDayRanges';
import {
  DAY_HAS_REVIEWS,
  RANGED_DAY_HAS_REVIEWS,
  RANGED_REVIEW,
  REVIEW_DAYS_SOURCE,
  UNRANGED_REVIEW,
  UNRANGED_REVIEW_DATES,
} from './reviewDaySql';

const FIRST_AND_LAST_RANGED_REVIEW =
  `SELECT (SELECT reviewed_at FROM reviews WHERE ${RANGED_REVIEW} ORDER BY reviewed_at ASC LIMIT 1) AS first_at, ` +
  `(SELECT reviewed_at FROM reviews WHERE ${RANGED_REVIEW} ORDER BY reviewed_at DESC LIMIT 1) AS last_at`;

const ALL_REVIEW_DATES = `SELECT day FROM ${DAY_RANGES_SOURCE} WHERE ${RANGED_DAY_HAS_REVIEWS} UNION ${UNRANGED_REVIEW_DATES} ORDER BY 1 ASC`;

const DAYS_WITH_REVIEWS = `SELECT day FROM ${REVIEW_DAYS_SOURCE} WHERE ${DAY_HAS_REVIEWS} ORDER BY day ASC`;

/**
 * The distinct local dates of all reviews, oldest first: one probe of the review-time index per day between
 * the first and the last ranged review instead of a date computed for every review; SQLite dates the others.
 */
export async function readReviewDates(database: DatabaseReader): Promise<string[]> {
  const [bounds] = await database.select<{ first_at: string | null; last_at: string | null }>(FIRST_AND_LAST_RANGED_REVIEW);
  const days =
    typeof bounds?.first_at === 'string' && typeof bounds.last_at === 'string'
      ? dayRangesParameter(toLocalDateKey(new Date(bounds.first_at)), toLocalDateKey(new Date(bounds.last_at)))
      : '[]';
  const rows = await database.select<{ day: string }>(ALL_REVIEW_DATES, [days]);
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

// The first ranged review, and whether any review is dated by SQLite instead (normally none).
const FIRST_REVIEW =
  `SELECT (SELECT reviewed_at FROM reviews WHERE ${RANGED_REVIEW} ORDER BY reviewed_at ASC LIMIT 1) AS first_at, ` +
  `EXISTS (SELECT 1 FROM reviews WHERE ${UNRANGED_REVIEW}) AS any_unranged`;

async function probeDays(database: DatabaseReader, firstKey: string, today: string): Promise<string[]> {
  const rows = await database.select<{ day: string }>(DAYS_WITH_REVIEWS, [dayRangesParameter(firstKey, today)]);
  return rows.map((row) => row.day);
}

/**
 * The current streak's dates, newest first, as `currentStreakDates` gives them from all review dates: the
 * days back from today are probed, and when the run reaches the probe's first day, every day back to the
 * first review at once (no run goes on before it), so a streak of years costs two reads, not one per step.
 * When some review is dated by SQLite, the probe grows in steps until a day without reviews ends the run.
 */
export async function readCurrentStreakDates(
  database: DatabaseReader,
  now: Date,
  firstProbe = FIRST_STREAK_PROBE,
): Promise<string[]> {
  const today = toLocalDateKey(now);
  const probeKey = firstProbedDay(now, firstProbe);
  // The first review is read beside the probe, since a long streak needs it next.
  const [days, [bounds]] = await Promise.all([
    probeDays(database, probeKey, today),
    database.select<{ first_at: string | null; any_unranged: unknown }>(FIRST_REVIEW),
  ]);
  const streak = streakWithin(days, probeKey, now);
  if (streak !== null) return streak;
  if (typeof bounds?.first_at === 'string' && Number(bounds.any_unranged) === 0) {
    return currentStreakDates(await probeDays(database, toLocalDateKey(new Date(bounds.first_at)), today), now);
  }
  for (let count = firstProbe * 4; ; count *= 4) {
    const firstKey = firstProbedDay(now, count);
    const stepped = streakWithin(await probeDays(database, firstKey, today), firstKey, now);
    if (stepped !== null) return stepped;
  }
}
