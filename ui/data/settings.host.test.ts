import { beforeEach, describe, expect, it } from 'vitest';
import { getDatabase, reopenDatabase } from './database';
import {
  currentSettings,
  getCachedSettings,
  loadSettings,
  saveSettings,
  SETTINGS_CHANGED_EVENT,
  type AppSettings,
} from './settings';
import { findTestHost, resetPageData, useTestHostLifecycle } from './testing/testHost';

const executable = findTestHost();

describe('settings record on the real host', () => {
  const host = useTestHostLifecycle(executable);

  beforeEach(async () => {
    await resetPageData(host());
  });

  function heardSettings(): AppSettings[] {
    const heard: AppSettings[] = [];
    window.addEventListener(SETTINGS_CHANGED_EVENT, (event) => heard.push((event as CustomEvent<AppSettings>).detail));
    return heard;
  }

  it('loads the seeded row of a fresh database as the defaults', async () => {
    expect(await loadSettings()).toEqual({ dailyGoal: 50, requestRetention: 0.9, language: 'de', theme: 'dark' });
  });

  it('stores, caches and announces the normalised values, not the ones passed in', async () => {
    const heard = heardSettings();
    const saved = await saveSettings({ dailyGoal: 499.6, requestRetention: 0.995, language: 'fr', theme: 'blue' as never });

    const expected = { dailyGoal: 500, requestRetention: 0.99, language: 'fr', theme: 'dark' };
    expect(saved).toEqual(expected);
    expect(heard).toEqual([expected]);
    expect(getCachedSettings()).toEqual(expected);
    const database = await getDatabase();
    expect(await database.select('SELECT daily_goal, request_retention, language, theme FROM app_settings WHERE id = 1')).toEqual(
      [{ daily_goal: 500, request_retention: 0.99, language: 'fr', theme: 'dark' }],
    );
  });

  it('normalises a stored row on the way out', async () => {
    const database = await getDatabase();
    await database.execute(
      "UPDATE app_settings SET daily_goal = 12.5, request_retention = 0.5, language = 'it', theme = 'blue' WHERE id = 1",
    );
    expect(await loadSettings()).toEqual({ dailyGoal: 13, requestRetention: 0.7, language: 'de', theme: 'dark' });
  });

  it('leaves cache and listeners untouched when the update fails', async () => {
    await saveSettings({ dailyGoal: 20, requestRetention: 0.8, language: 'en', theme: 'light' });
    const database = await getDatabase();
    await database.execute('DROP TABLE app_settings');
    const heard = heardSettings();

    await expect(saveSettings({ dailyGoal: 30, requestRetention: 0.85, language: 'de', theme: 'dark' })).rejects.toMatch(
      /app_settings/,
    );
    expect(heard).toEqual([]);
    expect(getCachedSettings()).toEqual({ dailyGoal: 20, requestRetention: 0.8, language: 'en', theme: 'light' });
  });

  it('keeps what was loaded or saved on the open connection and reads again on a new one', async () => {
    const saved = await saveSettings({ dailyGoal: 20, requestRetention: 0.8, language: 'en', theme: 'light' });
    // Written past the page, as another collection file would hold it.
    await (await getDatabase()).execute('UPDATE app_settings SET request_retention = 0.95 WHERE id = 1');
    expect(await currentSettings()).toEqual(saved);

    await reopenDatabase();
    expect(await currentSettings()).toEqual({ ...saved, requestRetention: 0.95 });
  });
});
