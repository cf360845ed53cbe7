// The plain statements of the study calendar and its streak: the reference the differential test holds the
// page's reads to.
import { getDatabase } from '../../data/database';
import { count, currentStreak, datedOnly, localKey } from './referenceDays';

const REVIEWS_PER_DAY_BETWEEN =
  "SELECT date(reviewed_at, 'localtime') AS review_date, COUNT(*) AS reviews FROM reviews " +
  "WHERE date(reviewed_at, 'localtime') BETWEEN $1 AND $2 GROUP BY review_date ORDER BY review_date ASC";

const REVIEW_DATES_NEWEST_FIRST =
  "SELECT DISTINCT date(reviewed_at, 'localtime') AS review_date FROM reviews ORDER BY review_date DESC";

export async function referenceLoadCalendarMonth(year: number, monthIndex: number, now: Date) {
  const first = localKey(new Date(year, monthIndex, 1));
  const last = localKey(new Date(year, monthIndex + 1, 0));
  const database = await getDatabase();
  const days = await database.select<{ review_date: string; reviews: unknown }>(REVIEWS_PER_DAY_BETWEEN, [first, last]);
  const dates = await database.select<{ review_date: string | null }>(REVIEW_DATES_NEWEST_FIRST);
  const streakDates = currentStreak(datedOnly(dates), now);
  return {
    activity: days.map((row) => ({ date: row.review_date, reviews: count(row.reviews) })),
    currentStreak: streakDates.length,
    streakDates,
  };
}
