import { X } from 'lucide-react';
import { Button } from '../components/Button';
import { useI18n } from '../i18n';
import { BackupRestorePanel } from './importExport/BackupRestorePanel';
import { ExportPanel } from './importExport/ExportPanel';
import { ImportPanel } from './importExport/ImportPanel';
import { useImportExportDialog } from './importExport/useImportExportDialog';

const TITLE_ID = 'import-export-title';

/** Mounted once by the frame; it opens on the window event and draws nothing while closed. */
export function ImportExportDialog() {
  const { t } = useI18n();
  const dialog = useImportExportDialog();
  if (!dialog.open) return null;

  const importOnly = dialog.mode === 'import-only';
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={TITLE_ID}
        data-testid="import-export-dialog"
        data-mode={dialog.mode}
        className="flex max-h-[calc(100vh-2rem)] w-full max-w-3xl flex-col overflow-hidden rounded-2xl border bg-popover text-popover-foreground shadow-2xl"
      >
        <header className="flex items-start gap-4 border-b px-6 py-4">
          <div className="min-w-0 flex-1">
            <h2 id={TITLE_ID} className="text-lg font-semibold tracking-tight">
              {importOnly ? t('importExport.importOnly.title') : t('importExport.title')}
            </h2>
            <p className="mt-1 text-sm text-muted-foreground">
              {importOnly ? t('importExport.importOnly.subtitle') : t('importExport.subtitle')}
            </p>
          </div>
          <Button
            variant="ghost"
            size="icon-sm"
            aria-label={t('importExport.close')}
            title={t('importExport.close')}
            disabled={dialog.busy}
            onClick={dialog.close}
          >
            <X aria-hidden="true" />
          </Button>
        </header>
        <div className="flex min-h-0 flex-col gap-4 overflow-y-auto px-6 py-5">
          <ImportPanel
            document={dialog.importDocument}
            busy={dialog.busy}
            onChooseFile={() => void dialog.chooseCsvFile()}
            onImport={() => void dialog.importCards()}
          />
          <BackupRestorePanel
            document={dialog.backupDocument}
            busy={dialog.busy}
            onChoose={() => void dialog.chooseBackup()}
            onRestore={() => void dialog.restore()}
          />
          {!importOnly && <ExportPanel busy={dialog.busy} onExport={(request) => void dialog.exportContent(request)} />}
          {dialog.error !== null && (
            <div role="alert" className="rounded-lg border border-danger/40 bg-danger/10 px-3 py-2 text-sm text-danger" data-testid="import-export-error">
              {dialog.error}
            </div>
          )}
          {dialog.success !== null && (
            <div role="status" className="rounded-lg border border-success/40 bg-success/10 px-3 py-2 text-sm" data-testid="import-export-success">
              {dialog.success}
            </div>
          )}
        </div>
        <footer className="flex items-center gap-4 border-t px-6 py-4">
          {!importOnly && <p className="flex-1 text-xs text-muted-foreground">{t('importExport.footer')}</p>}
          <Button variant="outline" className="ml-auto" disabled={dialog.busy} onClick={dialog.close}>
            {t('importExport.close')}
          </Button>
        </footer>
      </div>
    </div>
  );
}
