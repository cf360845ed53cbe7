import { useI18n } from '../i18n';
import { AlgorithmSettingsSection } from './AlgorithmSettingsSection';
import { AppearanceSettingsSection } from './AppearanceSettingsSection';
import { LearningSettingsSection } from './LearningSettingsSection';
import { SettingsErrorBox } from './SettingsCard';
import { StorageSettingsSection } from './storage/StorageSettingsSection';
import { TransferSettingsSection } from './TransferSettingsSection';
import { useSettingsPage } from './useSettingsPage';

export function SettingsPage() {
  const { t } = useI18n();
  const { settings, loading, saving, error, updateSettings } = useSettingsPage();

  if (loading) {
    return (
      <div
        className="flex min-h-full items-center justify-center p-8 text-sm text-muted-foreground"
        role="status"
        data-page="settings"
      >
        {t('settings.page.loading')}
      </div>
    );
  }
  if (settings === null) {
    return (
      <div className="p-8" data-page="settings">
        <SettingsErrorBox>{error ?? t('settings.page.loadError')}</SettingsErrorBox>
      </div>
    );
  }

  const sectionProps = { settings, updateSettings };
  return (
    <div className="mx-auto flex min-h-full w-full max-w-[920px] flex-col gap-6 p-8" data-page="settings">
      {error !== null && <SettingsErrorBox>{error}</SettingsErrorBox>}
      <LearningSettingsSection {...sectionProps} saving={saving} />
      <AlgorithmSettingsSection {...sectionProps} />
      <AppearanceSettingsSection {...sectionProps} saving={saving} />
      <StorageSettingsSection />
      <TransferSettingsSection />
      <p className="text-center text-xs text-muted-foreground" data-testid="settings-footer">
        {saving ? t('settings.page.saving') : t('settings.page.autoSave')}
      </p>
    </div>
  );
}
