import { clampSetting, SETTINGS_LIMITS } from '../data/settings';

export interface DailyGoalCommit {
  /** What the input shows afterwards. */
  shown: number;
  /** The goal to save, or null when nothing changes. */
  save: number | null;
}

/** Reads the leading whole number of the typed text, clamped; no number shows the saved goal again. */
export function commitDailyGoal(text: string, savedGoal: number): DailyGoalCommit {
  const typed = Number.parseInt(text, 10);
  if (Number.isNaN(typed)) return { shown: savedGoal, save: null };
  const { min, max } = SETTINGS_LIMITS.dailyGoal;
  const goal = clampSetting(typed, min, max);
  return { shown: goal, save: goal === savedGoal ? null : goal };
}

export const DAILY_GOAL_STEP = 5;

/** Percent on the slider from the stored retention, and back; a change below 0.0001 is no change. */
export function retentionPercent(retention: number): number {
  return Math.round(retention * 100);
}

export function retentionToSave(percent: number, savedRetention: number): number | null {
  const next = percent / 100;
  return Math.abs(next - savedRetention) >= 0.0001 ? next : null;
}

export interface StoredRetention {
  /** Whether the slider takes the stored value over. */
  adopt: boolean;
  /** The save still awaited afterwards. */
  pending: number | null;
}

/**
 * What a newly stored retention does to the slider. Only a change made elsewhere moves it: the answer to
 * one of its own saves can arrive while a key is still down, and taking it over would undo that step.
 */
export function storedRetention(pending: number | null, stored: number): StoredRetention {
  if (pending === null) return { adopt: true, pending: null };
  return { adopt: false, pending: pending === stored ? null : pending };
}
