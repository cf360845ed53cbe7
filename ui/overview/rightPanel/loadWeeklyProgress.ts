import { getBackgroundDatabase } from '../../data/database';
import { addLocalDays, shortWeekdayLabel, startOfLocalDay, toLocalDateKey } from '../../lib/localDates';
import { dayRangesParameter } from '../../lib/reviewDays/localDayRanges';
import { REVIEW_DAYS_SOURCE, REVIEWS_ON_DAY, SUCCESSFUL_REVIEWS_ON_DAY } from '../../lib/reviewDays/reviewDaySql';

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
  `SELECT day AS review_date, ${REVIEWS_ON_DAY} AS total, ${SUCCESSFUL_REVIEWS_ON_DAY} AS successful ` +
  `FROM ${REVIEW_DAYS_SOURCE} ORDER BY day ASC`;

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

export async function loadWeeklyProgress(locale: string, now: Date = new Date()): Promise<ProgressDay[]> {
  const week = emptyProgressWeek(locale, now);
  const database = await getBackgroundDatabase();
  const rows = await database.select<ProgressRow>(REVIEWS_PER_DAY, [dayRangesParameter(week[0].key, week[week.length - 1].key)]);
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
