import { Database, type QueryResult, type SqlValue } from '../platform';
import { undoUnfinishedCardImports } from './cardImportRuns';
import { getDatabaseConnectionString } from './dataLocations';
import { createBackgroundLane } from './readLanes';
import { migrateSchema } from './schemaMigration';

export type { QueryResult, SqlValue };

export interface DatabaseHandle {
  execute(query: string, values?: SqlValue[]): Promise<QueryResult>;
  select<T = Record<string, unknown>>(query: string, values?: SqlValue[]): Promise<T[]>;
  // Closes every database the SQL service holds.
  close(): Promise<void>;
}

interface OpenedDatabase {
  handle: DatabaseHandle;
  background: DatabaseHandle;
}

const backgroundLane = createBackgroundLane();

function databaseHandle(database: Database): DatabaseHandle {
  return {
    execute: (query, values = []) => database.execute(query, values),
    select: <T = Record<string, unknown>>(query: string, values: SqlValue[] = []) => database.select<T>(query, values),
    close: async () => {
      await Database.closeAll();
    },
  };
}

// Reads that refresh figures run on the host's read-only connections, beside the statements of the main one;
// they see what is committed. Anything else sent here goes to the main connection.
function backgroundHandle(database: Database, handle: DatabaseHandle): DatabaseHandle {
  return {
    execute: (query, values) => handle.execute(query, values),
    select: <T = Record<string, unknown>>(query: string, values: SqlValue[] = []) =>
      backgroundLane.run(() => database.select<T>(query, values, { background: true })),
    close: () => handle.close(),
  };
}

async function openShared(): Promise<OpenedDatabase> {
  const database = await Database.load(await getDatabaseConnectionString());
  const handle = databaseHandle(database);
  await migrateSchema(handle);
  // Before anything reads the collection: an import cut off by a crash is taken back as a whole.
  await undoUnfinishedCardImports(handle);
  return { handle, background: backgroundHandle(database, handle) };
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

export async function getBackgroundDatabase(): Promise<DatabaseHandle> {
  return (await shared()).background;
}

export async function closeDatabase(): Promise<void> {
  const pending = sharedDatabase;
  sharedDatabase = null;
  if (pending === null) return;
  const { handle } = await pending;
  await handle.close();
}

export async function reopenDatabase(): Promise<DatabaseHandle> {
  await closeDatabase();
  return getDatabase();
}
