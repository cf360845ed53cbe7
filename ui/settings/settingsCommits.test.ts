import { describe, expect, it } from 'vitest';
import { commitDailyGoal, DAILY_GOAL_STEP, retentionPercent, retentionToSave, storedRetention } from './settingsCommits';

describe('daily goal commit', () => {
  it.each([
    ['0', 50, { shown: 1, save: 1 }],
    ['600', 50, { shown: 500, save: 500 }],
    ['12.7', 50, { shown: 12, save: 12 }],
    ['', 50, { shown: 50, save: null }],
    ['  30', 50, { shown: 30, save: 30 }],
    ['-4', 50, { shown: 1, save: 1 }],
    ['50', 50, { shown: 50, save: null }],
    [String(498 + DAILY_GOAL_STEP), 498, { shown: 500, save: 500 }],
    [String(3 - DAILY_GOAL_STEP), 3, { shown: 1, save: 1 }],
    [String(500 + DAILY_GOAL_STEP), 500, { shown: 500, save: null }],
  ])('%j with %i saved gives %j', (text, saved, expected) => {
    expect(commitDailyGoal(text, saved)).toEqual(expected);
  });
});

describe('retention slider', () => {
  it.each([
    [90, 0.9, null],
    [95, 0.9, 0.95],
    [85, 0.8512, 0.85],
    [70, 0.71, 0.7],
  ])('releasing at %i with %f saved saves %j', (percent, saved, expected) => {
    expect(retentionToSave(percent, saved)).toBe(expected);
  });

  it('shows the stored retention as a rounded percent', () => {
    expect([retentionPercent(0.9), retentionPercent(0.8512), retentionPercent(0.99)]).toEqual([90, 85, 99]);
  });
});

describe('a stored retention reaching the slider', () => {
  it.each([
    ['a change made elsewhere moves it', null, 0.8, { adopt: true, pending: null }],
    ['the answer to its newest save leaves a step made since in place', 0.94, 0.94, { adopt: false, pending: null }],
    ['the answer to an earlier save is passed over', 0.95, 0.94, { adopt: false, pending: 0.95 }],
  ])('%s', (_case, pending, stored, expected) => {
    expect(storedRetention(pending, stored)).toEqual(expected);
  });

  it('keeps every step of keys pressed faster than the saves are answered', () => {
    // Each key moves the slider, and its release saves; the answer to one save arrives before the next release.
    let shown = 90;
    let pending: number | null = null;
    let stored = 0.9;
    for (let press = 0; press < 5; press += 1) {
      shown += 1;
      if (pending !== null) {
        stored = pending;
        const next = storedRetention(pending, stored);
        pending = next.pending;
        if (next.adopt) shown = retentionPercent(stored);
      }
      pending = retentionToSave(shown, stored) ?? pending;
    }
    expect(shown).toBe(95);
    expect(pending).toBe(0.95);
  });
});
