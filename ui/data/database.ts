import { Database, type QueryResult, type SqlStatement, type SqlValue } from '../platform';
import { undoUnfinishedCardImports } from './cardImportRuns';
import { announceCollectionPreparing } from './collectionPreparation';
import { getDatabaseConnectionString } from './dataLocations';
import { createBackgroundLane } from './readLanes';
import { migrateSchema } from './schemaMigration';
import { createTransactionGate } from './transactionGate';

export type { QueryResult, SqlStatement, SqlValue };

/** What a reader of the collection may do: reads, nothing else. */
export interface DatabaseReader {
  select<T = Record<string, unknown>>(query: string, values?: SqlValue[]): Promise<T[]>;
}

/** The statements of one transaction; they bypass the wait that keeps everything else out. */
export interface DatabaseStatements extends DatabaseReader {
  execute(query: string, values?: SqlValue[]): Promise<QueryResult>;
}

export interface DatabaseHandle extends DatabaseStatements {
  /**
   * Runs `work` in one transaction, committed when it resolves and rolled back when it throws; the page's
   * other statements wait until it ends. A crash at any moment keeps all of its writes or none.
   */
  transaction<T>(work: (statements: DatabaseStatements) => Promise<T>): Promise<T>;
  /** Writes that need nothing read between them: one transaction in one request, all or none. */
  executeTransaction(statements: SqlStatement[]): Promise<QueryResult[]>;
  // Closes every database the SQL service holds, not only this handle's.
  closeAllDatabases(): Promise<void>;
}

interface OpenedDatabase {
  handle: DatabaseHandle;
  background: DatabaseReader;
}

const backgroundLane = createBackgroundLane();

async function inTransaction<T>(statements: DatabaseStatements, work: (statements: DatabaseStatements) => Promise<T>) {
  await statements.execute('BEGIN IMMEDIATE');
  let result: T;
  try {
    result = await work(statements);
    await statements.execute('COMMIT');
  } catch (error) {
    // A failed statement may have ended the transaction already; then there is nothing to roll back.
    await statements.execute('ROLLBACK').catch(() => undefined);
    throw error;
  }
  return result;
}

function databaseHandle(database: Database): DatabaseHandle {
  const gate = createTransactionGate();
  const statements: DatabaseStatements = {
    execute: (query, values = []) => database.execute(query, values),
    select: <T = Record<string, unknown>>(query: string, values: SqlValue[] = []) => database.select<T>(query, values),
  };
  return {
    execute: (query, values) => gate.statement(() => statements.execute(query, values)),
    select: <T = Record<string, unknown>>(query: string, values?: SqlValue[]) =>
      gate.statement(() => statements.select<T>(query, values)),
    transaction: (work) => gate.transaction(() => inTransaction(statements, work)),
    executeTransaction: (list) => gate.statement(() => database.executeTransaction(list)),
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
