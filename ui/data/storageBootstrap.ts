import { Store } from '../platform';

export const STORAGE_BOOTSTRAP_FILE = 'storage-bootstrap.json';
export const DATA_ROOT_KEY = 'dataRoot';

// Opened afresh on every call so that a root written by another flow is seen at once.
export function loadStorageBootstrap(): Promise<Store> {
  return Store.load(STORAGE_BOOTSTRAP_FILE, { autoSave: false });
}

// Only a non-blank string names a root; it is returned exactly as stored.
export function savedDataRootFrom(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  return value.trim() === '' ? null : value;
}

export async function readSavedDataRoot(): Promise<string | null> {
  const store = await loadStorageBootstrap();
  return savedDataRootFrom(await store.get<unknown>(DATA_ROOT_KEY));
}

export async function writeSavedDataRoot(root: string | null): Promise<void> {
  const store = await loadStorageBootstrap();
  if (root === null) {
    await store.delete(DATA_ROOT_KEY);
  } else {
    await store.set(DATA_ROOT_KEY, root);
  }
  await store.save();
}
