import { logLabel } from '../../platform';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useI18n, type TranslationKey } from '../../i18n';
import { chooseImportFile, runCardImport, type CardImportDocument, type ExportRequest } from '../../portability';
import { leaveNoticeForReload } from '../../lib/reloadNotice';
import { OPEN_IMPORT_EXPORT_EVENT, type ImportExportMode, type OpenImportExportDetail } from '../../lib/importExportRequest';
import {
  chooseBackupFile,
  reportsFailedFileRollback,
  restoreBackup,
  runExport,
  type BackupRestoreDocument,
} from './backupTransfer';
import { importSuccessText, transferErrorText } from './transferTexts';

const RELOAD_AFTER_RESTORE_MS = 500;

interface ActionOutcome {
  success?: string;
}

interface ActionFailure {
  log: string;
  text: (error: unknown) => string;
}

export function useImportExportDialog() {
  const { t } = useI18n();
  const [open, setOpen] = useState(false);
  const [mode, setMode] = useState<ImportExportMode>('full');
  const [importDocument, setImportDocument] = useState<CardImportDocument | null>(null);
  const [backupDocument, setBackupDocument] = useState<BackupRestoreDocument | null>(null);
  const [busy, setBusy] = useState(false);
  const [success, setSuccess] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  // The state flag re-renders; the ref closes the gap before that render.
  const running = useRef(false);

  useEffect(() => {
    const show = (event: Event) => {
      const detail = (event as CustomEvent<Partial<OpenImportExportDetail> | null>).detail;
      setMode(detail?.mode === 'import-only' ? 'import-only' : 'full');
      setOpen(true);
      setSuccess(null);
      setError(null);
    };
    window.addEventListener(OPEN_IMPORT_EXPORT_EVENT, show);
    return () => window.removeEventListener(OPEN_IMPORT_EXPORT_EVENT, show);
  }, []);

  const close = useCallback(() => {
    if (running.current) return;
    setOpen(false);
    setMode('full');
    setImportDocument(null);
    setBackupDocument(null);
    setSuccess(null);
    setError(null);
  }, []);

  const run = useCallback(async (action: () => Promise<ActionOutcome>, failure: ActionFailure) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setSuccess(null);
    setError(null);
    try {
      const outcome = await action();
      if (outcome.success !== undefined) setSuccess(outcome.success);
    } catch (caught) {
      console.error(failure.log, caught);
      setError(failure.text(caught));
    } finally {
      running.current = false;
      setBusy(false);
    }
  }, []);

  const fallback = (key: TranslationKey) => (caught: unknown) => transferErrorText(t, caught, key);

  const chooseCsvFile = () =>
    run(
      async () => {
        const document = await chooseImportFile(t('importExport.dialog.importFileTitle'));
        if (document !== null) {
          setImportDocument(document);
          setBackupDocument(null);
        }
        return {};
      },
      { log: logLabel('Import file could not be read:'), text: fallback('importExport.errors.readFile') },
    );

  const chooseBackup = () =>
    run(
      async () => {
        const document = await chooseBackupFile(t('importExport.restore.dialogTitle'));
        if (document !== null) {
          setBackupDocument(document);
          setImportDocument(null);
        }
        return {};
      },
      { log: logLabel('Backup could not be checked:'), text: () => t('importExport.restore.invalid') },
    );

  const importCards = () => {
    const document = importDocument;
    if (document === null) return Promise.resolve();
    return run(
      async () => {
        const result = await runCardImport(document);
        setImportDocument(null);
        return { success: importSuccessText(t, result.importedCards, result.createdDecks) };
      },
      { log: logLabel('Card import failed:'), text: fallback('importExport.errors.importFailed') },
    );
  };

  // When the image folders could not be put back either, our own text would claim too much.
  const restoreFailureText = (caught: unknown) => (reportsFailedFileRollback(caught) ? caught : t('importExport.restore.failed'));

  const restore = () => {
    const document = backupDocument;
    if (document === null) return Promise.resolve();
    return run(
      async () => {
        await restoreBackup(document);
        setBackupDocument(null);
        leaveNoticeForReload('backup-restored');
        setTimeout(() => window.location.reload(), RELOAD_AFTER_RESTORE_MS);
        return { success: t('importExport.restore.success') };
      },
      { log: logLabel('Backup restore failed:'), text: restoreFailureText },
    );
  };

  const exportContent = (request: ExportRequest) =>
    run(
      async () => {
        const path = await runExport(request, {
          csvTitle: t('importExport.dialog.exportFileTitle'),
          backupTitle: t('importExport.dialog.backupFileTitle'),
        });
        if (path === null) return {};
        return { success: t(request.format === 'backup' ? 'importExport.success.backupExport' : 'importExport.success.export') };
      },
      { log: logLabel('Export failed:'), text: fallback('importExport.errors.exportFailed') },
    );

  return {
    open,
    mode,
    importDocument,
    backupDocument,
    busy,
    success,
    error,
    close,
    chooseCsvFile,
    chooseBackup,
    importCards,
    restore,
    exportContent,
  };
}

export type ImportExportDialogState = ReturnType<typeof useImportExportDialog>;
