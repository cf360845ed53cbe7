import { fs, path } from '../platform';
import { decideDataRoot, type DatabaseFileCheck } from './dataRootDecision';
import { readSavedDataRoot, writeSavedDataRoot } from './storageBootstrap';

export const DATABASE_FILE_NAME = 'tavori-learn.db';
export const CARD_MEDIA_FOLDER = 'media';
export const DECK_COVER_FOLDER = 'deck-covers';

export type DataLocationMode = 'default' | 'custom';

export interface DataLocations {
  mode: DataLocationMode;
  rootPath: string | null;
  databasePath: string;
  cardMediaPath: string;
  deckCoverPath: string;
}

export interface MediaPath {
  path: string;
  custom: boolean;
}

export async function resolveDefaultDataLocations(): Promise<DataLocations> {
  const [configDir, localDataDir] = await Promise.all([path.appConfigDir(), path.appLocalDataDir()]);
  const [databasePath, cardMediaPath, deckCoverPath] = await Promise.all([
    path.join(configDir, DATABASE_FILE_NAME),
    path.join(localDataDir, CARD_MEDIA_FOLDER),
    path.join(localDataDir, DECK_COVER_FOLDER),
  ]);
  return { mode: 'default', rootPath: null, databasePath, cardMediaPath, deckCoverPath };
}

async function customDataLocations(root: string, databasePath: string): Promise<DataLocations> {
  const [cardMediaPath, deckCoverPath] = await Promise.all([
    path.join(root, CARD_MEDIA_FOLDER),
    path.join(root, DECK_COVER_FOLDER),
  ]);
  return { mode: 'custom', rootPath: root, databasePath, cardMediaPath, deckCoverPath };
}

async function checkDatabaseFile(databasePath: string): Promise<DatabaseFileCheck> {
  try {
    return (await fs.exists(databasePath)) ? { kind: 'present' } : { kind: 'absent' };
  } catch (error) {
    return { kind: 'failed', error };
  }
}

async function judgeCustomRoot(root: string) {
  const databasePath = await path.join(root, DATABASE_FILE_NAME);
  return { databasePath, decision: decideDataRoot(await checkDatabaseFile(databasePath)) };
}

// The custom record when the root holds a database file; null when it does not or cannot be checked.
export async function resolveCustomDataLocations(root: string): Promise<DataLocations | null> {
  const { databasePath, decision } = await judgeCustomRoot(root);
  if (decision.storage === 'custom') return customDataLocations(root, databasePath);
  if (!decision.forgetSavedRoot) console.warn(decision.warning, root, decision.error);
  return null;
}

export async function resolveDataLocations(): Promise<DataLocations> {
  const root = await readSavedDataRoot();
  if (root === null) return resolveDefaultDataLocations();

  const { databasePath, decision } = await judgeCustomRoot(root);
  if (decision.storage === 'custom') return customDataLocations(root, databasePath);
  if (decision.forgetSavedRoot) {
    console.warn(decision.warning);
    await writeSavedDataRoot(null);
  } else {
    console.warn(decision.warning, root, decision.error);
  }
  return resolveDefaultDataLocations();
}

export async function getDatabasePath(): Promise<string> {
  return (await resolveDataLocations()).databasePath;
}

// Backslashes separate folders only on Windows; elsewhere they are part of a file name.
function isWindowsHost(): boolean {
  return typeof navigator !== 'undefined' && /windows/i.test(navigator.userAgent);
}

export function connectionStringFor(locations: Pick<DataLocations, 'mode' | 'databasePath'>, windows: boolean): string {
  if (locations.mode === 'default') return `sqlite:${DATABASE_FILE_NAME}`;
  const databasePath = windows ? locations.databasePath.replaceAll('\\', '/') : locations.databasePath;
  return `sqlite:${databasePath}`;
}

export async function getDatabaseConnectionString(): Promise<string> {
  return connectionStringFor(await resolveDataLocations(), isWindowsHost());
}

// In default mode the caller addresses the file relative to the application local data folder.
export async function resolveMediaPath(relativePath: string): Promise<MediaPath> {
  const locations = await resolveDataLocations();
  if (locations.mode === 'custom' && locations.rootPath !== null) {
    return { path: await path.join(locations.rootPath, relativePath), custom: true };
  }
  return { path: relativePath, custom: false };
}
