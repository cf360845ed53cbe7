import { useCallback, useEffect, useState } from 'react';
import { loadSettings, saveSettings, SETTINGS_CHANGED_EVENT, type AppSettings } from '../data/settings';
import { useI18n, type TranslationKey } from '../i18n';
import { logLabel } from '../platform';

export interface SettingsPageState {
  settings: AppSettings | null;
  loading: boolean;
  saving: boolean;
  error: string | null;
  updateSettings: (next: AppSettings) => Promise<AppSettings>;
}

type SettingsErrorKey = Extract<TranslationKey, 'settings.errors.load' | 'settings.errors.save'>;

export function useSettingsPage(): SettingsPageState {
  const { t } = useI18n();
  const [settings, setSettings] = useState<AppSettings | null>(null);
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  // A key rather than a text, so the box follows a language switch made on this page.
  const [errorKey, setErrorKey] = useState<SettingsErrorKey | null>(null);

  useEffect(() => {
    let mounted = true;
    setLoading(true);
    setErrorKey(null);
    loadSettings()
      .then((loaded) => {
        if (mounted) setSettings(loaded);
      })
      .catch((failure: unknown) => {
        console.error(logLabel('Settings could not be loaded:'), failure);
        if (mounted) setErrorKey('settings.errors.load');
      })
      .finally(() => {
        if (mounted) setLoading(false);
      });
    return () => {
      mounted = false;
    };
  }, []);

  // Saves elsewhere (the sidebar's language and theme switches) must not be overwritten by the next save here.
  useEffect(() => {
    const follow = (event: Event) => setSettings({ ...(event as CustomEvent<AppSettings>).detail });
    window.addEventListener(SETTINGS_CHANGED_EVENT, follow);
    return () => window.removeEventListener(SETTINGS_CHANGED_EVENT, follow);
  }, []);

  const updateSettings = useCallback(async (next: AppSettings) => {
    setSaving(true);
    setErrorKey(null);
    try {
      const saved = await saveSettings(next);
      setSettings(saved);
      return saved;
    } catch (failure) {
      console.error(logLabel('Settings could not be saved:'), failure);
      setErrorKey('settings.errors.save');
      throw failure;
    } finally {
      setSaving(false);
    }
  }, []);

  return { settings, loading, saving, error: errorKey === null ? null : t(errorKey), updateSettings };
}
