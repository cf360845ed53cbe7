// The read as it stood before it was backed by indexes and day ranges: the reference the differential
// test holds the page's reads to.
import { getDatabase } from '../../../data/database';
import { addLocalDays, shortWeekdayLabel, startOfLocalDay, toLocalDateKey } from '../../../lib/localDates';

export interface ProgressDay {
  key: string;
  label: string;
  // 0 to 100, or null on a day without reviews.
  accuracy: number | null;
  reviews: number;
}

interface ProgressRow {
  review_date: string;
  total: unknown;
  successful: unknown;
}

const REVIEWS_PER_DAY =
  "SELECT date(reviewed_at, 'localtime') AS review_date, COUNT(*) AS total, " +
  'SUM(CASE WHEN rating >= 3 THEN 1 ELSE 0 END) AS successful FROM reviews ' +
  "WHERE date(reviewed_at, 'localtime') >= $1 GROUP BY review_date ORDER BY review_date ASC";

// English labels only for an English document; German otherwise.
export function progressLocale(documentLanguage: string): string {
  return documentLanguage === 'en' ? 'en-US' : 'de-DE';
}

export function emptyProgressWeek(locale: string, now: Date = new Date()): ProgressDay[] {
  const today = startOfLocalDay(now);
  return Array.from({ length: 7 }, (_, index) => {
    const day = addLocalDays(today, index - 6);
    return { key: toLocalDateKey(day), label: shortWeekdayLabel(day, locale), accuracy: null, reviews: 0 };
  });
}

export async function referenceLoadWeeklyProgress(locale: string, now: Date = new Date()): Promise<ProgressDay[]> {
  const week = emptyProgressWeek(locale, now);
  const database = await getDatabase();
  const rows = await database.select<ProgressRow>(REVIEWS_PER_DAY, [week[0].key]);
  const byKey = new Map(week.map((day) => [day.key, day]));
  for (const row of rows) {
    const day = byKey.get(row.review_date);
    if (!day) continue;
    const total = Number(row.total ?? 0);
    day.reviews = total;
    day.accuracy = total === 0 ? null : Math.round((Number(row.successful ?? 0) / total) * 100);
  }
  return week;
}
