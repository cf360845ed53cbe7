import { Button } from '../components/Button';
import { ModalFrame, ModalHeader } from '../components/ModalFrame';
import { ScrolledIntoView } from '../components/ScrolledIntoView';
import { useI18n } from '../i18n';
import { BackupRestorePanel } from './importExport/BackupRestorePanel';
import { ExportPanel } from './importExport/ExportPanel';
import { ImportPanel } from './importExport/ImportPanel';
import { useImportExportDialog } from './importExport/useImportExportDialog';
import { alertBoxClasses } from '../components/AlertBox';

/** Mounted once by the frame; it opens on the window event and draws nothing while closed. */
export function ImportExportDialog() {
  const { t } = useI18n();
  const dialog = useImportExportDialog();
  if (!dialog.open) return null;

  const importOnly = dialog.mode === 'import-only';
  return (
    <ModalFrame
      open
      onClose={dialog.close}
      closeDisabled={dialog.busy}
      className="max-w-3xl"
      data-testid="import-export-dialog"
      data-mode={dialog.mode}
    >
      <ModalHeader
        title={importOnly ? t('importExport.importOnly.title') : t('importExport.title')}
        hint={importOnly ? t('importExport.importOnly.subtitle') : t('importExport.subtitle')}
        closeDisabled={dialog.busy}
        onClose={dialog.close}
      />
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
          <ScrolledIntoView role="alert" className={alertBoxClasses()} data-testid="import-export-error">
            {dialog.error}
          </ScrolledIntoView>
        )}
        {dialog.success !== null && (
          <ScrolledIntoView
            role="status"
            className="rounded-lg border border-success/40 bg-success/10 px-3 py-2 text-sm"
            data-testid="import-export-success"
          >
            {dialog.success}
          </ScrolledIntoView>
        )}
      </div>
      <footer className="flex items-center gap-4 border-t px-6 py-4">
        {!importOnly && <p className="flex-1 text-xs text-muted-foreground">{t('importExport.footer')}</p>}
        <Button variant="outline" className="ml-auto" disabled={dialog.busy} onClick={dialog.close}>
          {t('importExport.close')}
        </Button>
      </footer>
    </ModalFrame>
  );
}
