import { Earth, Moon, Sun } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Button } from '../components/Button';
import { mergeClassNames } from '../components/mergeClassNames';
import {
  getCachedSettings,
  saveSettings,
  SETTINGS_CHANGED_EVENT,
  type AppSettings,
  type SettingsLanguage,
  type SettingsTheme,
} from '../data/settings';
import { ENABLED_LANGUAGES, useI18n } from '../i18n';

const THEME_OPTIONS = [
  { theme: 'light', label: 'sidebar.theme.light' },
  { theme: 'dark', label: 'sidebar.theme.dark' },
] as const;

export function SidebarPreferences() {
  const { t } = useI18n();
  const [settings, setSettings] = useState<AppSettings>(getCachedSettings);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    const follow = (event: Event) => setSettings((event as CustomEvent<AppSettings>).detail);
    window.addEventListener(SETTINGS_CHANGED_EVENT, follow);
    return () => window.removeEventListener(SETTINGS_CHANGED_EVENT, follow);
  }, []);

  // A change while a save runs is dropped, not queued.
  async function change<K extends 'language' | 'theme'>(field: K, value: AppSettings[K], failure: string) {
    if (busy || settings[field] === value) return;
    setBusy(true);
    try {
      setSettings(await saveSettings({ ...getCachedSettings(), [field]: value }));
    } catch (error) {
      console.error(failure, error);
    } finally {
      setBusy(false);
    }
  }

  const ThemeIcon = settings.theme === 'dark' ? Moon : Sun;
  return (
    <div className="flex flex-col gap-3 rounded-xl border bg-card/50 p-3 text-sm">
      <div className="flex items-center gap-2">
        <Earth className="size-4 shrink-0 text-muted-foreground" aria-hidden="true" />
        <label htmlFor="sidebar-language" className="flex-1 text-muted-foreground">
          {t('sidebar.preferences.language')}
        </label>
        <select
          id="sidebar-language"
          value={settings.language}
          disabled={busy}
          onChange={(event) => void change('language', event.target.value as SettingsLanguage, 'Failed to change language.')}
          className="h-7 rounded-md border bg-background px-2 text-sm outline-none focus-visible:border-ring focus-visible:outline-2 focus-visible:outline-offset-1 focus-visible:outline-ring disabled:opacity-50 dark:bg-input/30"
        >
          {ENABLED_LANGUAGES.map((info) => (
            <option key={info.code} value={info.code}>
              {info.nativeName}
            </option>
          ))}
        </select>
      </div>
      <div className="flex items-center gap-2">
        <ThemeIcon className="size-4 shrink-0 text-muted-foreground" aria-hidden="true" />
        <span className="flex-1 text-muted-foreground">{t('sidebar.preferences.design')}</span>
        <div className="flex gap-1">
          {THEME_OPTIONS.map(({ theme, label }) => {
            const pressed = settings.theme === theme;
            return (
              <Button
                key={theme}
                size="xs"
                variant="outline"
                aria-pressed={pressed}
                title={t(label)}
                disabled={busy}
                data-theme-option={theme}
                className={mergeClassNames(
                  pressed &&
                    'border-brand bg-brand text-brand-foreground hover:bg-brand hover:text-brand-foreground dark:bg-brand dark:hover:bg-brand',
                )}
                onClick={() => void change('theme', theme as SettingsTheme, 'Failed to change theme.')}
              >
                {t(label)}
              </Button>
            );
          })}
        </div>
      </div>
    </div>
  );
}
