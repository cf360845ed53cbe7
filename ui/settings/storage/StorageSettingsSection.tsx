import { HardDrive } from 'lucide-react';
import { alertBoxClasses } from '../../components/AlertBox';
import { ScrolledIntoView } from '../../components/ScrolledIntoView';
import { useI18n } from '../../i18n';
import { SettingsBadge, SettingsCard } from '../SettingsCard';
import { StorageLocationSummary } from './StorageLocationSummary';
import { StoragePathRow } from './StoragePathRow';
import { useStorageSettings } from './useStorageSettings';

export function StorageSettingsSection() {
  const { t } = useI18n();
  const storage = useStorageSettings();
  const { locations } = storage;

  const pathRow = (label: string, path: string) => (
    <StoragePathRow
      label={label}
      path={path}
      copied={storage.copiedPath === path}
      opening={storage.openingPath === path}
      onCopy={(target) => void storage.copyPath(target)}
      onShow={(target) => void storage.showInExplorer(target)}
    />
  );

  return (
    <SettingsCard
      icon={HardDrive}
      title={t('settings.storage.title')}
      subtitle={t('settings.storage.subtitle')}
      badge={<SettingsBadge>{t('settings.storage.active')}</SettingsBadge>}
      testId="settings-storage"
    >
      <div className="flex flex-col gap-3">
        {storage.error !== null && (
          <ScrolledIntoView key={storage.error} role="alert" className={alertBoxClasses('inline', 'flex flex-col gap-1')}>
            {/* Host messages end in a path: it wraps anywhere rather than being cut off. */}
            <p className="[overflow-wrap:anywhere]" data-testid="storage-error">
              {storage.error}
            </p>
            {storage.failedAction !== null && (
              <p className="text-foreground" data-testid="storage-error-hint">
                {t(
                  storage.failedAction === 'change' ? 'settings.storage.changeFailedHint' : 'settings.storage.restoreFailedHint',
                )}
              </p>
            )}
          </ScrolledIntoView>
        )}
        {locations === null ? (
          <p className="text-sm text-muted-foreground">{t('settings.storage.loading')}</p>
        ) : (
          <>
            <StorageLocationSummary
              locations={locations}
              action={storage.action}
              copying={storage.copying}
              onChange={() => void storage.changeStorage()}
              onRestore={() => void storage.restoreStorage()}
            />
            {pathRow(t('settings.storage.database'), locations.databasePath)}
            {pathRow(t('settings.storage.cardImages'), locations.cardMediaPath)}
            {pathRow(t('settings.storage.deckCovers'), locations.deckCoverPath)}
          </>
        )}
        <p className="text-xs text-muted-foreground">{t('settings.storage.footer')}</p>
      </div>
    </SettingsCard>
  );
}
