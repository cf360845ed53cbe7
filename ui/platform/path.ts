import { invoke } from './invoke';

type Directory = 'appConfig' | 'appData' | 'appLocalData' | 'appCache' | 'appLog' | 'home';

function resolveDirectory(directory: Directory): Promise<string> {
  return invoke<string>('plugin:path|resolve_directory', { directory });
}

export const appConfigDir = () => resolveDirectory('appConfig');
export const appDataDir = () => resolveDirectory('appData');
export const appLocalDataDir = () => resolveDirectory('appLocalData');
export const appCacheDir = () => resolveDirectory('appCache');
export const appLogDir = () => resolveDirectory('appLog');
export const homeDir = () => resolveDirectory('home');

export function join(...paths: string[]): Promise<string> {
  return invoke<string>('plugin:path|join', { paths });
}
