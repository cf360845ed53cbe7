import { invoke, invokeForBytes, invokeWithBytes } from './invoke';

export type BaseDirectory = 'appConfig' | 'appData' | 'appLocalData' | 'appCache' | 'appLog';

export interface FsOptions {
  baseDir?: BaseDirectory;
}

function target(path: string, options?: FsOptions): { path: string; baseDir?: BaseDirectory } {
  return options?.baseDir ? { path, baseDir: options.baseDir } : { path };
}

export function exists(path: string, options?: FsOptions): Promise<boolean> {
  return invoke<boolean>('plugin:fs|exists', target(path, options));
}

export async function mkdir(path: string, options: FsOptions & { recursive?: boolean } = {}): Promise<void> {
  await invoke('plugin:fs|mkdir', { ...target(path, options), recursive: options.recursive ?? false });
}

export function readFile(path: string, options?: FsOptions): Promise<Uint8Array> {
  return invokeForBytes('plugin:fs|read_file', target(path, options));
}

export async function writeFile(path: string, data: Uint8Array, options?: FsOptions): Promise<void> {
  await invokeWithBytes('plugin:fs|write_file', target(path, options), data);
}

export function readTextFile(path: string, options?: FsOptions): Promise<string> {
  return invoke<string>('plugin:fs|read_text_file', target(path, options));
}

export async function writeTextFile(path: string, contents: string, options?: FsOptions): Promise<void> {
  await invoke('plugin:fs|write_text_file', { ...target(path, options), contents });
}

export async function remove(path: string, options?: FsOptions): Promise<void> {
  await invoke('plugin:fs|remove', target(path, options));
}
