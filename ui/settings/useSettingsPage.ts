import { logLabel } from '../platform';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useState } from 'react';
import { loadSettings, saveSettings, SETTINGS_CHANGED_EVENT, type AppSettings } from '../data/settings';
import { useI18n, type TranslationKey } from '../i18n';

export interface SettingsPageState {
  settings: AppSettings | null;
  loading: boolean;
  saving: boolean;
  error: string | null;
  updateSettings: (next: AppSettings) => Promise<AppSettings>;
}

type SettingsErrorKey = Extract<TranslationKey, 'settings.errors.load' | 'settings.errors.save'>;

const SETTINGS_KEY = ['settings'] as const;

export function useSettingsPage(): SettingsPageState {
  const { t } = useI18n();
  const client = useQueryClient();
  const stored = useQuery({
    queryKey: SETTINGS_KEY,
    queryFn: () => loadSettings(),
    meta: { failureLog: logLabel('Settings could not be loaded:') },
  });
  const [saving, setSaving] = useState(false);
  // A key rather than a text, so the box follows a language switch made on this page.
  const [saveFailed, setSaveFailed] = useState(false);

  // Saves elsewhere (the sidebar's language and theme switches) must not be overwritten by the next save here.
  useEffect(() => {
    const follow = (event: Event) => client.setQueryData(SETTINGS_KEY, { ...(event as CustomEvent<AppSettings>).detail });
    window.addEventListener(SETTINGS_CHANGED_EVENT, follow);
    return () => window.removeEventListener(SETTINGS_CHANGED_EVENT, follow);
  }, [client]);

  const updateSettings = useCallback(
    async (next: AppSettings) => {
      setSaving(true);
      setSaveFailed(false);
      try {
        const saved = await saveSettings(next);
        client.setQueryData(SETTINGS_KEY, saved);
        return saved;
      } catch (failure) {
        console.error(logLabel('Settings could not be saved:'), failure);
        setSaveFailed(true);
        throw failure;
      } finally {
        setSaving(false);
      }
    },
    [client],
  );

  const errorKey: SettingsErrorKey | null = saveFailed ? 'settings.errors.save' : stored.isError ? 'settings.errors.load' : null;
  return {
    settings: stored.data ?? null,
    loading: stored.isPending,
    saving,
    error: errorKey === null ? null : t(errorKey),
    updateSettings,
  };
}
