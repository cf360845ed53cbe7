import type { DatabaseReader } from '../../data/database';
import { currentStreakDates } from '../currentStreak';
import { addLocalDays, startOfLocalDay, toLocalDateKey } from '../localDates';
import { DAY_RANGES_SOURCE, dayRangesParameter } from './localDayRanges';
import { readStreakSpans, streakFromSpans } from './spanStreak';
import {
  DAY_HAS_REVIEWS,
  RANGED_DAY_HAS_REVIEWS,
  RANGED_REVIEW,
  REVIEW_DAYS_SOURCE,
  UNRANGED_REVIEW_DATES,
} from './reviewDaySql';

const FIRST_AND_LAST_RANGED_REVIEW =
  `SELECT (SELECT reviewed_at FROM reviews WHERE ${RANGED_REVIEW} ORDER BY reviewed_at ASC LIMIT 1) AS first_at, ` +
  `(SELECT reviewed_at FROM reviews WHERE ${RANGED_REVIEW} ORDER BY reviewed_at DESC LIMIT 1) AS last_at`;

const ALL_REVIEW_DATES = `SELECT day FROM ${DAY_RANGES_SOURCE} WHERE ${RANGED_DAY_HAS_REVIEWS} UNION ${UNRANGED_REVIEW_DATES} ORDER BY 1 ASC`;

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

// The days with reviews in one text, and the first local day any review falls on: the first ranged review's,
// or an earlier one SQLite dates itself (normally none).
const STREAK_PROBE =
  `SELECT (SELECT group_concat(day) FROM ${REVIEW_DAYS_SOURCE} WHERE ${DAY_HAS_REVIEWS}) AS days, ` +
  `(SELECT reviewed_at FROM reviews WHERE ${RANGED_REVIEW} ORDER BY reviewed_at ASC LIMIT 1) AS first_at, ` +
  `(SELECT MIN(odd_day) FROM (${UNRANGED_REVIEW_DATES})) AS first_unranged_day`;

interface StreakProbeRow {
  days: string | null;
  first_at: string | null;
  first_unranged_day: string | null;
}

interface StreakProbe {
  days: string[];
  // Null when there are no reviews, or none with a date.
  firstReviewDay: string | null;
}

async function probeDays(database: DatabaseReader, firstKey: string, today: string): Promise<StreakProbe> {
  const [row] = await database.select<StreakProbeRow>(STREAK_PROBE, [dayRangesParameter(firstKey, today)]);
  const ranged = typeof row?.first_at === 'string' ? toLocalDateKey(new Date(row.first_at)) : null;
  const unranged = typeof row?.first_unranged_day === 'string' ? row.first_unranged_day : null;
  const firstReviewDay = ranged === null || (unranged !== null && unranged < ranged) ? unranged : ranged;
  return { days: typeof row?.days === 'string' ? row.days.split(',') : [], firstReviewDay };
}

// The last streak read: the next probe covers it, so a streak of years is again one read. Only the probe's
// length depends on it, never the streak found.
let lastStreakLength = 0;
const STREAK_GROWTH_MARGIN = 7;

// A run back to a first review further back than this is probed in steps instead of at once.
const LONGEST_DIRECT_PROBE = 4 * 4096;

function remembered(streak: string[]): string[] {
  lastStreakLength = streak.length;
  return streak;
}

/**
 * The current streak's dates, newest first, as `currentStreakDates` gives them from all review dates: from
 * the spans of review moments, which cost the same however long the history; where they cannot tell, probed
 * day by day.
 */
export async function readCurrentStreakDates(database: DatabaseReader, now: Date): Promise<string[]> {
  return streakFromSpans(await readStreakSpans(database, now), now) ?? probeCurrentStreakDates(database, now);
}

/**
 * The current streak's dates as above, from day ranges alone: the days back from today are probed, as far as
 * the last streak reached; when the run reaches the probe's first day, every day back to the first review is
 * probed at once (no run goes on before it). When that review lies very far back, the probe grows in steps
 * until a day without reviews ends the run.
 */
export async function probeCurrentStreakDates(
  database: DatabaseReader,
  now: Date,
  firstProbe = FIRST_STREAK_PROBE,
): Promise<string[]> {
  const today = toLocalDateKey(now);
  const probeLength = Math.max(firstProbe, lastStreakLength + STREAK_GROWTH_MARGIN);
  const probeKey = firstProbedDay(now, probeLength);
  const probe = await probeDays(database, probeKey, today);
  const streak = streakWithin(probe.days, probeKey, now);
  if (streak !== null) return remembered(streak);
  const first = probe.firstReviewDay;
  if (first !== null && first >= probeKey) return remembered(currentStreakDates(probe.days, now));
  if (first !== null && first >= firstProbedDay(now, LONGEST_DIRECT_PROBE)) {
    return remembered(currentStreakDates((await probeDays(database, first, today)).days, now));
  }
  for (let count = probeLength * 4; ; count *= 4) {
    const firstKey = firstProbedDay(now, count);
    const stepped = streakWithin((await probeDays(database, firstKey, today)).days, firstKey, now);
    if (stepped !== null) return remembered(stepped);
  }
}
