import { Database, type QueryResult, type SqlValue } from '../platform';
import { getDatabaseConnectionString } from './dataLocations';
import { createReadLanes } from './readLanes';
import { migrateSchema } from './schemaMigration';

export type { QueryResult, SqlValue };

export interface DatabaseHandle {
  execute(query: string, values?: SqlValue[]): Promise<QueryResult>;
  select<T = Record<string, unknown>>(query: string, values?: SqlValue[]): Promise<T[]>;
  // Closes every database the SQL service holds.
  close(): Promise<void>;
}

const lanes = createReadLanes();

function databaseHandle(database: Database): DatabaseHandle {
  return {
    execute: (query, values = []) => lanes.foreground(() => database.execute(query, values)),
    select: <T = Record<string, unknown>>(query: string, values: SqlValue[] = []) =>
      lanes.foreground(() => database.select<T>(query, values)),
    close: async () => {
      await Database.closeAll();
    },
  };
}

// The same connection for reads that refresh figures: they give way to every other statement.
function backgroundHandle(handle: DatabaseHandle): DatabaseHandle {
  return {
    execute: (query, values) => lanes.background(() => handle.execute(query, values)),
    select: <T = Record<string, unknown>>(query: string, values?: SqlValue[]) =>
      lanes.background(() => handle.select<T>(query, values)),
    close: () => handle.close(),
  };
}

export async function openDatabase(): Promise<DatabaseHandle> {
  const database = await Database.load(await getDatabaseConnectionString());
  const handle = databaseHandle(database);
  await migrateSchema(handle);
  return handle;
}

// The page's one shared connection. A failed open stays here until it is closed or reopened,
// so every caller sees the same failure instead of retrying on its own.
let sharedDatabase: Promise<DatabaseHandle> | null = null;

export function getDatabase(): Promise<DatabaseHandle> {
  sharedDatabase ??= openDatabase();
  return sharedDatabase;
}

export async function getBackgroundDatabase(): Promise<DatabaseHandle> {
  return backgroundHandle(await getDatabase());
}

export async function closeDatabase(): Promise<void> {
  const pending = sharedDatabase;
  sharedDatabase = null;
  if (pending === null) return;
  const handle = await pending;
  await handle.close();
}

export async function reopenDatabase(): Promise<DatabaseHandle> {
  await closeDatabase();
  sharedDatabase = openDatabase();
  return sharedDatabase;
}
