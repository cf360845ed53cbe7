// The plain statement of the weekly progress and its shaping: the reference the differential test holds the
// page's read to. The weekday labels are the page's own and are tested on their own.
import { getDatabase } from '../../data/database';
import { count, localKey, localMidnight } from './referenceDays';

const REVIEWS_PER_DAY =
  "SELECT date(reviewed_at, 'localtime') AS review_date, COUNT(*) AS total, " +
  'SUM(CASE WHEN rating >= 3 THEN 1 ELSE 0 END) AS successful FROM reviews ' +
  "WHERE date(reviewed_at, 'localtime') >= $1 GROUP BY review_date ORDER BY review_date ASC";

export async function referenceLoadWeeklyProgress(now: Date) {
  const week = Array.from({ length: 7 }, (_, index) => localKey(localMidnight(now, index - 6)));
  const database = await getDatabase();
  const rows = await database.select<{ review_date: string; total: unknown; successful: unknown }>(REVIEWS_PER_DAY, [week[0]]);
  const byDay = new Map(rows.map((row) => [row.review_date, row]));
  return week.map((key) => {
    const total = count(byDay.get(key)?.total);
    return { key, accuracy: total === 0 ? null : Math.round((count(byDay.get(key)?.successful) / total) * 100), reviews: total };
  });
}
