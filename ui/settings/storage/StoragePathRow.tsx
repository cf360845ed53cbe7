import { Check, Copy, FolderOpen } from 'lucide-react';
import { Button } from '../../components/Button';
import { useI18n } from '../../i18n';

export interface StoragePathRowProps {
  label: string;
  path: string;
  copied: boolean;
  opening: boolean;
  onCopy: (path: string) => void;
  onShow: (path: string) => void;
}

export function StoragePathRow({ label, path, copied, opening, onCopy, onShow }: StoragePathRowProps) {
  const { t } = useI18n();
  return (
    <div className="flex items-center gap-3 rounded-xl border bg-background/40 px-4 py-3" data-testid="storage-path-row">
      <div className="min-w-0 flex-1">
        <p className="text-xs font-medium text-muted-foreground">{label}</p>
        <p className="mt-0.5 truncate font-mono text-[13px]" title={path} data-testid="storage-path">
          {path}
        </p>
      </div>
      <Button
        variant="ghost"
        size="icon-sm"
        title={t('settings.storage.openExplorer')}
        aria-label={t('settings.storage.openExplorer')}
        disabled={opening}
        onClick={() => onShow(path)}
      >
        <FolderOpen aria-hidden="true" />
      </Button>
      <Button
        variant="ghost"
        size="icon-sm"
        title={t('settings.storage.copyPath')}
        aria-label={t('settings.storage.copyPath')}
        onClick={() => onCopy(path)}
      >
        {copied ? <Check className="text-success" aria-hidden="true" /> : <Copy aria-hidden="true" />}
      </Button>
    </div>
  );
}
