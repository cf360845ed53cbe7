import { Moon, Palette, Sun } from 'lucide-react';
import type { ReactNode } from 'react';
import { Button } from '../components/Button';
import type { SettingsLanguage, SettingsTheme } from '../data/settings';
import { ENABLED_LANGUAGES, normalizeLanguage, useI18n } from '../i18n';
import { SettingsCard } from './SettingsCard';
import { ignoreFailure, type SettingsSectionProps } from './sectionProps';

const THEMES = [
  { theme: 'light', icon: Sun, label: 'settings.appearance.light' },
  { theme: 'dark', icon: Moon, label: 'settings.appearance.dark' },
] as const;

function SettingRow({
  label,
  description,
  htmlFor,
  children,
}: {
  label: string;
  description: string;
  htmlFor?: string;
  children: ReactNode;
}) {
  return (
    <div className="flex flex-wrap items-center gap-4">
      <div className="min-w-0 flex-1">
        <label htmlFor={htmlFor} className="text-sm font-medium">
          {label}
        </label>
        <p className="mt-0.5 text-sm text-muted-foreground">{description}</p>
      </div>
      {children}
    </div>
  );
}

export function AppearanceSettingsSection({ settings, updateSettings, saving }: SettingsSectionProps & { saving: boolean }) {
  const { t } = useI18n();
  const chooseLanguage = (language: SettingsLanguage) => ignoreFailure(updateSettings({ ...settings, language }));
  const chooseTheme = (theme: SettingsTheme) => ignoreFailure(updateSettings({ ...settings, theme }));

  return (
    <SettingsCard
      icon={Palette}
      title={t('settings.appearance.title')}
      subtitle={t('settings.appearance.subtitle')}
      testId="settings-appearance"
    >
      <div className="flex flex-col gap-5">
        <SettingRow
          label={t('settings.appearance.language')}
          description={t('settings.appearance.languageDescription')}
          htmlFor="settings-language"
        >
          <select
            id="settings-language"
            value={normalizeLanguage(settings.language)}
            disabled={saving}
            onChange={(event) => chooseLanguage(event.target.value as SettingsLanguage)}
            className="h-9 min-w-40 rounded-lg border border-input bg-background/60 px-3 text-sm outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30 disabled:opacity-60"
          >
            {ENABLED_LANGUAGES.map((language) => (
              <option key={language.code} value={language.code}>
                {language.nativeName}
              </option>
            ))}
          </select>
        </SettingRow>
        <SettingRow label={t('settings.appearance.theme')} description={t('settings.appearance.themeDescription')}>
          <div className="flex gap-2">
            {THEMES.map(({ theme, icon: Icon, label }) => (
              <Button
                key={theme}
                variant={settings.theme === theme ? 'default' : 'outline'}
                aria-pressed={settings.theme === theme}
                disabled={saving}
                onClick={() => chooseTheme(theme)}
              >
                <Icon aria-hidden="true" />
                {t(label)}
              </Button>
            ))}
          </div>
        </SettingRow>
      </div>
    </SettingsCard>
  );
}
