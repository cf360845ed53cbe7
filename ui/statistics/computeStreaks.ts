import { currentStreakDays } from '../lib/currentStreak';
import { localMidnightOfKey } from '../lib/localDates';

const DAY_MS = 86_400_000;

export interface Streaks {
  current: number;
  longest: number;
}

// Rounding the gap between local midnights lets days of 23 or 25 hours count as one day apart.
function consecutive(earlier: string, later: string): boolean {
  return Math.round((localMidnightOfKey(later).getTime() - localMidnightOfKey(earlier).getTime()) / DAY_MS) === 1;
}

// `reviewDates` are distinct local dates in ascending order.
export function computeStreaks(reviewDates: readonly string[], now: Date = new Date()): Streaks {
  if (reviewDates.length === 0) return { current: 0, longest: 0 };
  let longest = 1;
  let run = 1;
  for (let index = 1; index < reviewDates.length; index += 1) {
    run = consecutive(reviewDates[index - 1], reviewDates[index]) ? run + 1 : 1;
    longest = Math.max(longest, run);
  }
  return { current: currentStreakDays(reviewDates, now), longest };
}
