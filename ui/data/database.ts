import { Database, type QueryResult, type SqlValue } from '../platform';
import { undoUnfinishedCardImports } from './cardImportRuns';
import { announceCollectionPreparing } from './collectionPreparation';
import { getDatabaseConnectionString } from './dataLocations';
import { createBackgroundLane } from './readLanes';
import { migrateSchema } from './schemaMigration';

export type { QueryResult, SqlValue };

/** What a reader of the collection may do: reads, nothing else. */
export interface DatabaseReader {
  select<T = Record<string, unknown>>(query: string, values?: SqlValue[]): Promise<T[]>;
}

export interface DatabaseHandle extends DatabaseReader {
  execute(query: string, values?: SqlValue[]): Promise<QueryResult>;
  // Closes every database the SQL service holds, not only this handle's.
  closeAllDatabases(): Promise<void>;
}

interface OpenedDatabase {
  handle: DatabaseHandle;
  background: DatabaseReader;
}

const backgroundLane = createBackgroundLane();

function databaseHandle(database: Database): DatabaseHandle {
  return {
    execute: (query, values = []) => database.execute(query, values),
    select: <T = Record<string, unknown>>(query: string, values: SqlValue[] = []) => database.select<T>(query, values),
    closeAllDatabases: async () => {
      await Database.closeAll();
    },
  };
}

// Reads that refresh figures run on the host's read-only connections, beside the statements of the main one;
// they see what is committed.
function backgroundReader(database: Database): DatabaseReader {
  return {
    select: <T = Record<string, unknown>>(query: string, values: SqlValue[] = []) =>
      backgroundLane.run(() => database.select<T>(query, values, { background: true })),
  };
}

async function openShared(): Promise<OpenedDatabase> {
  const database = await Database.load(await getDatabaseConnectionString());
  const handle = databaseHandle(database);
  await migrateSchema(handle, announceCollectionPreparing);
  // Before anything reads the collection: an import cut off by a crash is taken back as a whole.
  await undoUnfinishedCardImports(handle);
  return { handle, background: backgroundReader(database) };
}

export async function openDatabase(): Promise<DatabaseHandle> {
  return (await openShared()).handle;
}

// The page's one shared connection. A failed open stays here until it is closed or reopened,
// so every caller sees the same failure instead of retrying on its own.
let sharedDatabase: Promise<OpenedDatabase> | null = null;

function shared(): Promise<OpenedDatabase> {
  sharedDatabase ??= openShared();
  return sharedDatabase;
}

export async function getDatabase(): Promise<DatabaseHandle> {
  return (await shared()).handle;
}

export async function getBackgroundDatabase(): Promise<DatabaseReader> {
  return (await shared()).background;
}

/** Runs `work` while no further background read is sent, so that its own statements meet none that could wait. */
export function holdingBackgroundReads<T>(work: () => Promise<T>): Promise<T> {
  return backgroundLane.holding(work);
}

export async function closeDatabase(): Promise<void> {
  const pending = sharedDatabase;
  sharedDatabase = null;
  if (pending === null) return;
  const { handle } = await pending;
  await handle.closeAllDatabases();
}

export async function reopenDatabase(): Promise<DatabaseHandle> {
  await closeDatabase();
  return getDatabase();
}
