import { resolveDataLocations } from '../../data/dataLocations';
import { closeDatabase, reopenDatabase } from '../../data/database';
import { dialog, invoke, logLabel } from '../../platform';
import { exportCardsCsv, exportDeckId, exportScopeSlug, fileNameOf, type ExportRequest } from '../../portability';

export interface BackupPreview {
  version: number;
  appVersion: string;
  exportedAt: string;
  scope: 'all' | 'deck';
  includesLearningProgress: boolean;
  deckCount: number;
  noteCount: number;
  cardCount: number;
  reviewCount: number;
  mediaCount: number;
  deckName: string | null;
}

export interface BackupRestoreResult {
  deckCount: number;
  noteCount: number;
  cardCount: number;
  reviewCount: number;
  mediaCount: number;
  safetyBackupPath: string;
}

export interface BackupRestoreDocument {
  sourcePath: string;
  sourceName: string;
  preview: BackupPreview;
}

export interface ExportDialogTitles {
  csvTitle: string;
  backupTitle: string;
}

const BACKUP_FILTER = { name: 'TAVORI Zirer Backup', extensions: ['tavori'] };

// The host appends this when a failed restore could not put the image folders back either.
const FILE_ROLLBACK_FAILED = '. Dateisystem-Rollback ist ebenfalls fehlgeschlagen: ';

export function reportsFailedFileRollback(message: unknown): message is string {
  return typeof message === 'string' && message.includes(FILE_ROLLBACK_FAILED);
}

/** The picked archive with the host's summary of it, or null when the dialog was cancelled. */
export async function chooseBackupFile(title: string): Promise<BackupRestoreDocument | null> {
  const sourcePath = await dialog.open({ title, directory: false, multiple: false, filters: [BACKUP_FILTER] });
  if (typeof sourcePath !== 'string') return null;
  const preview = await invoke<BackupPreview>('preview_tavori_learn_backup', { sourcePath });
  return { sourcePath, sourceName: fileNameOf(sourcePath), preview };
}

/** Runs the restore with the page's connection closed; it stays closed on success because the page reloads. */
export async function restoreBackup(document: BackupRestoreDocument): Promise<BackupRestoreResult> {
  const locations = await resolveDataLocations();
  await closeDatabase();
  try {
    return await invoke<BackupRestoreResult>('restore_tavori_learn_backup', {
      sourcePath: document.sourcePath,
      databasePath: locations.databasePath,
      cardMediaPath: locations.cardMediaPath,
      deckCoverPath: locations.deckCoverPath,
      safetyExportedAt: new Date().toISOString(),
    });
  } catch (failure) {
    try {
      await reopenDatabase();
    } catch (error) {
      console.error(logLabel('Database reopen after failed restore failed:'), error);
    }
    throw failure;
  }
}

/** The proposed name carries the UTC calendar date of the moment given. */
export function backupFileName(request: ExportRequest, now: Date): string {
  return `tavori-learn-${exportScopeSlug(request)}-${now.toISOString().slice(0, 10)}.tavori`;
}

/** The path the archive was written to, or null when the save dialog was cancelled. */
export async function exportBackup(request: ExportRequest, title: string): Promise<string | null> {
  const targetPath = await dialog.save({ title, defaultPath: backupFileName(request, new Date()), filters: [BACKUP_FILTER] });
  if (targetPath === null) return null;
  const locations = await resolveDataLocations();
  await invoke('export_tavori_learn_backup', {
    databasePath: locations.databasePath,
    cardMediaPath: locations.cardMediaPath,
    deckCoverPath: locations.deckCoverPath,
    targetPath,
    deckId: exportDeckId(request) ?? null,
    exportedAt: new Date().toISOString(),
  });
  return targetPath;
}

export function runExport(request: ExportRequest, titles: ExportDialogTitles): Promise<string | null> {
  return request.format === 'backup' ? exportBackup(request, titles.backupTitle) : exportCardsCsv(request, titles.csvTitle);
}
