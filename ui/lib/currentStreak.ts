import { addLocalDays, startOfLocalDay, toLocalDateKey } from './localDates';

// The run of review days back from today, or from yesterday when today has none yet, newest first.
// A streak therefore lasts until the end of the day after the last review day.
export function currentStreakDates(reviewDates: Iterable<string>, now: Date = new Date()): string[] {
  const dates = new Set(reviewDates);
  let day = startOfLocalDay(now);
  if (!dates.has(toLocalDateKey(day))) day = addLocalDays(day, -1);
  const streak: string[] = [];
  while (dates.has(toLocalDateKey(day))) {
    streak.push(toLocalDateKey(day));
    day = addLocalDays(day, -1);
  }
  return streak;
}

export function currentStreakDays(reviewDates: Iterable<string>, now: Date = new Date()): number {
  return currentStreakDates(reviewDates, now).length;
}
