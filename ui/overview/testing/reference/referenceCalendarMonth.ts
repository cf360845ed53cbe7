// The read as it stood before it was backed by indexes and day ranges: the reference the differential
// test holds the page's reads to.
import { getDatabase } from '../../../data/database';
import { currentStreakDates } from '../../../lib/currentStreak';
import { toLocalDateKey } from '../../../lib/localDates';

interface CalendarDayActivity {
  date: string;
  reviews: number;
}

interface CalendarMonth {
  activity: CalendarDayActivity[];
  currentStreak: number;
  // Newest first.
  streakDates: string[];
}

const REVIEWS_PER_DAY_BETWEEN =
  "SELECT date(reviewed_at, 'localtime') AS review_date, COUNT(*) AS reviews FROM reviews " +
  "WHERE date(reviewed_at, 'localtime') BETWEEN $1 AND $2 GROUP BY review_date ORDER BY review_date ASC";

const REVIEW_DATES_NEWEST_FIRST =
  "SELECT DISTINCT date(reviewed_at, 'localtime') AS review_date FROM reviews ORDER BY review_date DESC";

export async function referenceLoadCalendarMonth(
  year: number,
  monthIndex: number,
  now: Date = new Date(),
): Promise<CalendarMonth> {
  const first = toLocalDateKey(new Date(year, monthIndex, 1));
  const last = toLocalDateKey(new Date(year, monthIndex + 1, 0));
  const database = await getDatabase();
  const days = await database.select<{ review_date: string; reviews: unknown }>(REVIEWS_PER_DAY_BETWEEN, [first, last]);
  const dates = await database.select<{ review_date: string }>(REVIEW_DATES_NEWEST_FIRST);
  const streakDates = currentStreakDates(
    dates.map((row) => row.review_date),
    now,
  );
  return {
    activity: days.map((row) => ({ date: row.review_date, reviews: Number(row.reviews ?? 0) })),
    currentStreak: streakDates.length,
    streakDates,
  };
}
