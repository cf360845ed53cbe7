import { invoke } from '../../platform';

// The host copies synchronously and answers null; a rejection is its German message as a plain string.

export interface MigrateStorageArgs {
  sourceDatabase: string;
  sourceMedia: string;
  sourceCovers: string;
  targetRoot: string;
}

export interface RestoreStorageArgs {
  sourceDatabase: string;
  sourceMedia: string;
  sourceCovers: string;
  targetDatabase: string;
  targetMedia: string;
  targetCovers: string;
}

export async function migrateStorageFiles(args: MigrateStorageArgs): Promise<void> {
  await invoke('migrate_storage_files', { ...args });
}

export async function restoreStorageFiles(args: RestoreStorageArgs): Promise<void> {
  await invoke('restore_storage_files', { ...args });
}

export async function rollbackDefaultDatabase(targetDatabase: string): Promise<void> {
  await invoke('rollback_default_database', { targetDatabase });
}
