import { getBackgroundDatabase } from '../../data/database';
import { toLocalDateKey } from '../../lib/localDates';
import { dayRangesParameter } from '../../lib/reviewDays/localDayRanges';
import { REVIEW_DAYS_SOURCE, REVIEWS_ON_DAY } from '../../lib/reviewDays/reviewDaySql';
import { readCurrentStreakDates } from '../../lib/reviewDays/reviewDates';

export interface CalendarDayActivity {
  date: string;
  reviews: number;
}

export interface CalendarStreak {
  currentStreak: number;
  // Newest first.
  streakDates: string[];
}

export interface CalendarMonth extends CalendarStreak {
  activity: CalendarDayActivity[];
}

const REVIEWS_PER_DAY_BETWEEN = `SELECT day AS review_date, ${REVIEWS_ON_DAY} AS reviews FROM ${REVIEW_DAYS_SOURCE} WHERE reviews > 0 ORDER BY day ASC`;

// The reviews per local day of one month; days without reviews are left out.
export async function loadMonthActivity(year: number, monthIndex: number): Promise<CalendarDayActivity[]> {
  const first = toLocalDateKey(new Date(year, monthIndex, 1));
  const last = toLocalDateKey(new Date(year, monthIndex + 1, 0));
  const database = await getBackgroundDatabase();
  const days = await database.select<{ review_date: string; reviews: unknown }>(REVIEWS_PER_DAY_BETWEEN, [
    dayRangesParameter(first, last),
  ]);
  return days.map((row) => ({ date: row.review_date, reviews: Number(row.reviews ?? 0) }));
}

// The current streak does not depend on the month shown, so a month step does not read it again.
export async function loadCalendarStreak(now: Date = new Date()): Promise<CalendarStreak> {
  const database = await getBackgroundDatabase();
  const streakDates = await readCurrentStreakDates(database, now);
  return { currentStreak: streakDates.length, streakDates };
}

export async function loadCalendarMonth(year: number, monthIndex: number, now: Date = new Date()): Promise<CalendarMonth> {
  const activity = await loadMonthActivity(year, monthIndex);
  return { activity, ...(await loadCalendarStreak(now)) };
}
