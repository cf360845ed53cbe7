import { FolderLock } from 'lucide-react';
import { useI18n } from '../i18n';

export interface StorageUnwritableProps {
  folder: string;
}

/** Shown instead of the first start when the folder of the collection cannot be written: nothing there is touched. */
export function StorageUnwritable({ folder }: StorageUnwritableProps) {
  const { t } = useI18n();
  return (
    <div className="relative flex h-full items-center justify-center overflow-y-auto p-6" data-testid="storage-unwritable">
      <section
        role="alert"
        className="flex w-full max-w-xl flex-col gap-4 rounded-3xl border bg-card/70 p-8 shadow-2xl shadow-violet-950/20 backdrop-blur-xl"
      >
        <span className="flex size-10 items-center justify-center rounded-xl border border-destructive/40 bg-destructive/10 text-destructive">
          <FolderLock className="size-5" aria-hidden="true" />
        </span>
        <h1 className="text-2xl font-semibold tracking-tight">{t('onboarding.storageUnwritableTitle')}</h1>
        <p className="text-sm break-words text-muted-foreground">{t('onboarding.storageUnwritable', { path: folder })}</p>
      </section>
    </div>
  );
}
