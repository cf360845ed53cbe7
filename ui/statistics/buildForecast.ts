import { addLocalDays, shortWeekdayLabel, startOfLocalDay, toLocalDateKey } from '../lib/localDates';
import type { ForecastDay } from './statisticsTypes';

export const FORECAST_DAYS = 7;

// Overdue and never-rated cards fall on today; cards due after the seventh day are not counted.
export function buildForecast(
  rows: ReadonlyArray<{ nextReviewAt: string | null }>,
  moment: Date,
  locale: string,
  todayLabel: string,
): ForecastDay[] {
  const today = startOfLocalDay(moment);
  const days = Array.from({ length: FORECAST_DAYS }, (_, index): ForecastDay => {
    const day = addLocalDays(today, index);
    return { key: toLocalDateKey(day), label: index === 0 ? todayLabel : shortWeekdayLabel(day, locale), count: 0 };
  });
  const byKey = new Map(days.map((day) => [day.key, day]));
  for (const { nextReviewAt } of rows) {
    const due = nextReviewAt === null ? null : new Date(nextReviewAt);
    const day = due === null || due.getTime() < moment.getTime() ? days[0] : byKey.get(toLocalDateKey(due));
    if (day) day.count += 1;
  }
  return days;
}

// The first of the days with the highest count, or null when nothing is planned.
export function busiestForecastDay(forecast: readonly ForecastDay[]): ForecastDay | null {
  let busiest: ForecastDay | null = null;
  for (const day of forecast) {
    if (day.count > (busiest?.count ?? 0)) busiest = day;
  }
  return busiest;
}
