import { describe, expect, it } from 'vitest';
import { DEFAULT_SETTINGS, getCachedSettings, normalizeSettings, type AppSettings } from './settings';

const base: AppSettings = { dailyGoal: 50, requestRetention: 0.9, language: 'de', theme: 'dark' };
const withValue = (patch: Record<string, unknown>) => ({ ...base, ...patch }) as AppSettings;

describe('normalizeSettings', () => {
  it.each([
    [0, 1],
    [750, 500],
    [12.5, 13],
    [499.6, 500],
    [1, 1],
    [500, 500],
    [-3.5, 1],
    [Number.NaN, 50],
  ])('stores a daily goal of %s as %s', (dailyGoal, expected) => {
    expect(normalizeSettings(withValue({ dailyGoal })).dailyGoal).toBe(expected);
  });

  it.each([
    [0.5, 0.7],
    [0.995, 0.99],
    [0.8512, 0.8512],
    [0.7, 0.7],
    [0.99, 0.99],
    [Number.NaN, 0.9],
  ])('stores a retention of %s as %s', (requestRetention, expected) => {
    expect(normalizeSettings(withValue({ requestRetention })).requestRetention).toBe(expected);
  });

  it.each([
    ['fr', 'fr'],
    ['es', 'es'],
    ['en', 'en'],
    ['it', 'de'],
    ['EN', 'de'],
    [7, 'de'],
    [undefined, 'de'],
  ])('reads the language %s as %s', (language, expected) => {
    expect(normalizeSettings(withValue({ language })).language).toBe(expected);
  });

  it.each([
    ['light', 'light'],
    ['dark', 'dark'],
    ['blue', 'dark'],
    [null, 'dark'],
  ])('reads the theme %s as %s', (theme, expected) => {
    expect(normalizeSettings(withValue({ theme })).theme).toBe(expected);
  });
});

describe('getCachedSettings', () => {
  it('gives the defaults as a fresh copy before anything is loaded', () => {
    const first = getCachedSettings();
    expect(first).toEqual({ dailyGoal: 50, requestRetention: 0.9, language: 'de', theme: 'dark' });
    first.dailyGoal = 7;
    expect(getCachedSettings()).toEqual(DEFAULT_SETTINGS);
  });
});
