import { resolveDataLocations, resolveDefaultDataLocations, type DataLocations } from '../../data/dataLocations';
import { closeDatabase, getBackgroundDatabase, reopenDatabase } from '../../data/database';
import { readSavedDataRoot, writeSavedDataRoot } from '../../data/storageBootstrap';
import { dialog, logLabel, path } from '../../platform';
import { confirmWarning } from './confirmWarning';
import { migrateStorageFiles, restoreStorageFiles, rollbackDefaultDatabase } from './storageCommands';

export const STORAGE_CHANGED_EVENT = 'tavori-learn:storage-changed';
export const DATA_ROOT_FOLDER_NAME = 'TAVORI Zirer';

export interface StorageDialogTexts {
  integrityFailed: string;
  chooseTitle: string;
  changeTitle: string;
  changeConfirm: (path: string) => string;
  restoreTitle: string;
  restoreConfirm: string;
}

export interface StorageChangeResult {
  status: 'cancelled' | 'migrated';
  rootPath: string | null;
}

const CANCELLED: StorageChangeResult = { status: 'cancelled', rootPath: null };

export function loadStorageLocations(): Promise<DataLocations> {
  return resolveDataLocations();
}

export function notifyStorageChanged(): void {
  window.dispatchEvent(new Event(STORAGE_CHANGED_EVENT));
}

/** Opens the database at the current place afresh and fails with the given text unless SQLite finds it sound. */
export async function verifyDatabaseIntegrity(failureText: string): Promise<void> {
  await reopenDatabase();
  // On the host's read-only connections, which read the file mapped into memory: through the main
  // connection's small page cache, the check of a million reviews and their seven indexes took several
  // times as long.
  const reader = await getBackgroundDatabase();
  const rows = await reader.select<{ integrity_check?: unknown }>('PRAGMA integrity_check');
  const verdict = rows[0]?.integrity_check;
  if (typeof verdict !== 'string' || verdict.toLowerCase() !== 'ok') throw new Error(failureText);
}

async function reopenLogged(logText: string): Promise<void> {
  try {
    await reopenDatabase();
  } catch (error) {
    console.error(logText, error);
  }
}

async function chooseTargetRoot(texts: StorageDialogTexts): Promise<string | null> {
  const startFolder = await path.join(await path.homeDir(), 'Documents');
  const picked = await dialog.open({
    title: texts.chooseTitle,
    directory: true,
    multiple: false,
    recursive: true,
    defaultPath: startFolder,
  });
  if (typeof picked !== 'string') return null;
  return path.join(picked, DATA_ROOT_FOLDER_NAME);
}

/** Copies all data into a folder the user picks and makes it the data root. */
export async function changeStorageLocation(
  texts: StorageDialogTexts,
  onConfirmed: () => void = () => {},
): Promise<StorageChangeResult> {
  const targetRoot = await chooseTargetRoot(texts);
  if (targetRoot === null) return CANCELLED;
  if (!(await confirmWarning(texts.changeConfirm(targetRoot), texts.changeTitle))) return CANCELLED;
  onConfirmed();

  const current = await resolveDataLocations();
  const savedRoot = await readSavedDataRoot();
  await closeDatabase();
  try {
    await migrateStorageFiles({
      sourceDatabase: current.databasePath,
      sourceMedia: current.cardMediaPath,
      sourceCovers: current.deckCoverPath,
      targetRoot,
    });
    await writeSavedDataRoot(targetRoot);
    await verifyDatabaseIntegrity(texts.integrityFailed);
    notifyStorageChanged();
    return { status: 'migrated', rootPath: targetRoot };
  } catch (failure) {
    await writeSavedDataRoot(savedRoot);
    await reopenLogged(logLabel('Previous database could not be reopened:'));
    throw failure;
  }
}

async function closeLogged(): Promise<void> {
  try {
    await closeDatabase();
  } catch (error) {
    console.error(logLabel('Default database could not be closed:'), error);
  }
}

/** Copies the data of the custom root back to the default places and forgets the root. */
export async function restoreDefaultStorage(
  texts: StorageDialogTexts,
  onConfirmed: () => void = () => {},
): Promise<StorageChangeResult> {
  const current = await resolveDataLocations();
  if (current.mode === 'default') return { status: 'migrated', rootPath: null };
  const defaults = await resolveDefaultDataLocations();
  if (!(await confirmWarning(texts.restoreConfirm, texts.restoreTitle))) return CANCELLED;
  onConfirmed();

  const savedRoot = await readSavedDataRoot();
  let copied = false;
  await closeDatabase();
  try {
    await restoreStorageFiles({
      sourceDatabase: current.databasePath,
      sourceMedia: current.cardMediaPath,
      sourceCovers: current.deckCoverPath,
      targetDatabase: defaults.databasePath,
      targetMedia: defaults.cardMediaPath,
      targetCovers: defaults.deckCoverPath,
    });
    copied = true;
    await writeSavedDataRoot(null);
    await verifyDatabaseIntegrity(texts.integrityFailed);
    notifyStorageChanged();
    return { status: 'migrated', rootPath: null };
  } catch (failure) {
    await writeSavedDataRoot(savedRoot);
    if (copied) {
      // The integrity check left the default database open; the host must not replace an open file.
      await closeLogged();
      try {
        await rollbackDefaultDatabase(defaults.databasePath);
      } catch (error) {
        console.error(logLabel('Default database could not be rolled back:'), error);
      }
    }
    await reopenLogged(logLabel('Custom database could not be reopened:'));
    throw failure;
  }
}
