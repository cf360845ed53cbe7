export { invoke, invokeForBytes, invokeWithBytes } from './invoke';
export type { InvokeArgs } from './invoke';
export { Database } from './sql';
export type { QueryResult, SqlValue } from './sql';
export { Store } from './store';
export * as fs from './fs';
export * as dialog from './dialog';
export * as opener from './opener';
export * as path from './path';
