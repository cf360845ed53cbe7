import { type DatabaseHandle, getDatabase } from './database';

export const SETTINGS_LANGUAGES = ['de', 'en', 'fr', 'es'] as const;
export const SETTINGS_THEMES = ['dark', 'light'] as const;

export type SettingsLanguage = (typeof SETTINGS_LANGUAGES)[number];
export type SettingsTheme = (typeof SETTINGS_THEMES)[number];

export interface AppSettings {
  dailyGoal: number;
  requestRetention: number;
  language: SettingsLanguage;
  theme: SettingsTheme;
}

export const DEFAULT_SETTINGS: Readonly<AppSettings> = Object.freeze({
  dailyGoal: 50,
  requestRetention: 0.9,
  language: 'de',
  theme: 'dark',
});

export const SETTINGS_LIMITS = Object.freeze({
  dailyGoal: Object.freeze({ min: 1, max: 500 }),
  requestRetention: Object.freeze({ min: 0.7, max: 0.99 }),
});

export const SETTINGS_CHANGED_EVENT = 'tavori-learn:settings-changed';

export function clampSetting(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

export function normalizeLanguageSetting(value: unknown): SettingsLanguage {
  return typeof value === 'string' && (SETTINGS_LANGUAGES as readonly string[]).includes(value)
    ? (value as SettingsLanguage)
    : DEFAULT_SETTINGS.language;
}

export function normalizeThemeSetting(value: unknown): SettingsTheme {
  return typeof value === 'string' && (SETTINGS_THEMES as readonly string[]).includes(value)
    ? (value as SettingsTheme)
    : DEFAULT_SETTINGS.theme;
}

// A value that is no number at all would be stored as NULL and break every later save.
function numberOr(value: unknown, fallback: number): number {
  const number = Number(value);
  return Number.isNaN(number) ? fallback : number;
}

export function normalizeSettings(settings: AppSettings): AppSettings {
  const { dailyGoal, requestRetention } = SETTINGS_LIMITS;
  return {
    dailyGoal: Math.round(clampSetting(numberOr(settings.dailyGoal, DEFAULT_SETTINGS.dailyGoal), dailyGoal.min, dailyGoal.max)),
    requestRetention: clampSetting(
      numberOr(settings.requestRetention, DEFAULT_SETTINGS.requestRetention),
      requestRetention.min,
      requestRetention.max,
    ),
    language: normalizeLanguageSetting(settings.language),
    theme: normalizeThemeSetting(settings.theme),
  };
}

// The last settings loaded or saved, for readers that cannot wait; handed out only as copies.
let cachedSettings: AppSettings = { ...DEFAULT_SETTINGS };
// The connection they were read from or written through. The page writes the row only through saveSettings,
// so they hold until the connection is replaced (a restore, a storage move), and another file may differ.
let cachedFrom: DatabaseHandle | null = null;

export function getCachedSettings(): AppSettings {
  return { ...cachedSettings };
}

interface SettingsRow {
  daily_goal: unknown;
  request_retention: unknown;
  language: unknown;
  theme: unknown;
}

export async function loadSettings(): Promise<AppSettings> {
  const database = await getDatabase();
  const rows = await database.select<SettingsRow>(
    'SELECT daily_goal, request_retention, language, theme FROM app_settings WHERE id = 1',
  );
  const row = rows[0];
  cachedFrom = database;
  cachedSettings = normalizeSettings({
    dailyGoal: numberOr(row?.daily_goal ?? DEFAULT_SETTINGS.dailyGoal, DEFAULT_SETTINGS.dailyGoal),
    requestRetention: numberOr(row?.request_retention ?? DEFAULT_SETTINGS.requestRetention, DEFAULT_SETTINGS.requestRetention),
    language: normalizeLanguageSetting(row?.language),
    theme: normalizeThemeSetting(row?.theme),
  });
  return getCachedSettings();
}

/** The stored settings, read again only when this connection has not read or written them yet. */
export async function currentSettings(): Promise<AppSettings> {
  const database = await getDatabase();
  return cachedFrom === database ? getCachedSettings() : loadSettings();
}

export async function saveSettings(settings: AppSettings): Promise<AppSettings> {
  const database = await getDatabase();
  const normalized = normalizeSettings(settings);
  await database.execute(
    'UPDATE app_settings SET daily_goal = $1, request_retention = $2, language = $3, theme = $4 WHERE id = 1',
    [normalized.dailyGoal, normalized.requestRetention, normalized.language, normalized.theme],
  );
  cachedSettings = normalized;
  cachedFrom = database;
  window.dispatchEvent(new CustomEvent<AppSettings>(SETTINGS_CHANGED_EVENT, { detail: { ...normalized } }));
  return getCachedSettings();
}
