import { FolderInput, RotateCcw } from 'lucide-react';
import { Button } from '../../components/Button';
import type { DataLocations } from '../../data/dataLocations';
import { useI18n } from '../../i18n';
import type { StorageAction } from './useStorageSettings';

export interface StorageLocationSummaryProps {
  locations: DataLocations;
  action: StorageAction | null;
  /** The running flow was confirmed and copies now. */
  copying: boolean;
  onChange: () => void;
  onRestore: () => void;
}

export function StorageLocationSummary({ locations, action, copying, onChange, onRestore }: StorageLocationSummaryProps) {
  const { t } = useI18n();
  const custom = locations.mode === 'custom';
  const busy = action !== null;
  return (
    <div className="flex flex-wrap items-center gap-4 rounded-xl border border-primary/25 bg-primary/6 px-4 py-4">
      <div className="min-w-0 flex-1">
        <p className="text-xs font-medium text-muted-foreground">{t('settings.storage.current')}</p>
        <p className="mt-0.5 text-sm font-semibold" data-testid="storage-mode">
          {custom ? t('settings.storage.custom') : t('settings.storage.default')}
        </p>
        {locations.rootPath !== null && (
          <p className="mt-0.5 truncate font-mono text-[13px] text-muted-foreground" title={locations.rootPath}>
            {locations.rootPath}
          </p>
        )}
      </div>
      <div className="flex flex-wrap gap-2">
        {custom && (
          <Button variant="outline" disabled={busy} onClick={onRestore}>
            <RotateCcw aria-hidden="true" />
            {copying && action === 'restore' ? t('settings.storage.restoring') : t('settings.storage.restoreDefault')}
          </Button>
        )}
        <Button disabled={busy} onClick={onChange}>
          <FolderInput aria-hidden="true" />
          {copying && action === 'change' ? t('settings.storage.copying') : t('settings.storage.change')}
        </Button>
      </div>
    </div>
  );
}
