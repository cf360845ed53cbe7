import { invoke } from './invoke';

export type SqlValue = string | number | boolean | null;

export interface QueryResult {
  rowsAffected: number;
  lastInsertId: number;
}

export interface SqlStatement {
  query: string;
  values: SqlValue[];
}

// One database of the host's SQL service; "sqlite:" + path names it.
export class Database {
  private constructor(readonly path: string) {}

  static async load(path: string): Promise<Database> {
    const loaded = await invoke<string>('plugin:sql|load', { db: path });
    return new Database(loaded);
  }

  execute(query: string, values: SqlValue[] = []): Promise<QueryResult> {
    return invoke<QueryResult>('plugin:sql|execute', { db: this.path, query, values });
  }

  // Writes all of them in one transaction, or none when one fails: one round trip for the whole.
  executeTransaction(statements: SqlStatement[]): Promise<QueryResult[]> {
    return invoke<QueryResult[]>('plugin:sql|execute_transaction', { db: this.path, statements });
  }

  // A background read runs on one of the host's read-only connections, beside the statements of the main one.
  select<T = Record<string, unknown>>(
    query: string,
    values: SqlValue[] = [],
    options: { background?: boolean } = {},
  ): Promise<T[]> {
    const args = options.background ? { db: this.path, query, values, background: true } : { db: this.path, query, values };
    return invoke<T[]>('plugin:sql|select', args);
  }

  close(): Promise<boolean> {
    return invoke<boolean>('plugin:sql|close', { db: this.path });
  }

  // Closes every database the service holds.
  static closeAll(): Promise<boolean> {
    return invoke<boolean>('plugin:sql|close', {});
  }
}
