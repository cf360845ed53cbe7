import { addLocalDays, shortWeekdayLabel, startOfLocalDay, toLocalDateKey } from '../lib/localDates';
import type { ActivityDay } from './overviewTypes';

export function accuracyPercent(total: number, successful: number): number {
  return total === 0 ? 0 : Math.round((successful / total) * 100);
}

export function dailyGoalPercent(reviewedToday: number, dailyGoal: number): number {
  if (dailyGoal <= 0) return 0;
  return Math.min(100, Math.round((reviewedToday / dailyGoal) * 100));
}

// The weekday labels stay German whatever the interface language.
export function emptyWeekActivity(now: Date = new Date()): ActivityDay[] {
  const today = startOfLocalDay(now);
  return Array.from({ length: 7 }, (_, index) => {
    const day = addLocalDays(today, index - 6);
    return { key: toLocalDateKey(day), label: shortWeekdayLabel(day, 'de-DE'), reviews: 0 };
  });
}
