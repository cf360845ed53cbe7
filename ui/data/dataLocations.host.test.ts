import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { getDatabaseConnectionString, resolveDataLocations } from './dataLocations';
import { MISSING_ROOT_WARNING, UNREACHABLE_ROOT_WARNING } from './dataRootDecision';
import { DATA_ROOT_KEY, loadStorageBootstrap } from './storageBootstrap';
import { findTestHost, useTestHostLifecycle } from './testing/testHost';

const executable = findTestHost();

async function saveRawDataRoot(value: unknown): Promise<void> {
  const store = await loadStorageBootstrap();
  await store.set(DATA_ROOT_KEY, value);
  await store.save();
}

async function storedDataRoot(): Promise<unknown> {
  return (await loadStorageBootstrap()).get(DATA_ROOT_KEY);
}

describe('data locations on the real host', () => {
  const host = useTestHostLifecycle(executable);

  beforeEach(() => {
    vi.restoreAllMocks();
  });

  // Each case names the saved value and whether the database file lies under it.
  const cases = [
    { name: 'no saved root', root: () => undefined, warning: null, kept: false },
    { name: 'a blank root', root: () => '   ', warning: null, kept: true },
    { name: 'a number', root: () => 42, warning: null, kept: true },
    { name: 'a root without its database file', root: () => mkRoot('empty'), warning: MISSING_ROOT_WARNING, kept: false },
    // Outside every granted folder, so the existence check itself fails.
    { name: 'an unreachable root', root: () => join(host().home, 'elsewhere'), warning: UNREACHABLE_ROOT_WARNING, kept: true },
  ];

  function mkRoot(name: string, withDatabase = false): string {
    const root = join(host().cacheDir, name);
    mkdirSync(root, { recursive: true });
    if (withDatabase) writeFileSync(join(root, 'tavori-learn.db'), '');
    return root;
  }

  it.each(cases)('falls back to default storage for $name', async ({ root, warning, kept }) => {
    const value = root();
    if (value === undefined) await (await loadStorageBootstrap()).delete(DATA_ROOT_KEY);
    else await saveRawDataRoot(value);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);

    expect(await resolveDataLocations()).toEqual({
      mode: 'default',
      rootPath: null,
      databasePath: join(host().configDir, 'tavori-learn.db'),
      cardMediaPath: join(host().localDataDir, 'media'),
      deckCoverPath: join(host().localDataDir, 'deck-covers'),
    });
    expect(warn.mock.calls.map((call) => call[0])).toEqual(warning === null ? [] : [warning]);
    expect(await storedDataRoot()).toEqual(kept ? value : undefined);
    expect(await getDatabaseConnectionString()).toBe('sqlite:tavori-learn.db');
  });

  it('uses a saved root that holds a database file, exactly as stored', async () => {
    const root = mkRoot(' spaced root ', true);
    await saveRawDataRoot(root);

    expect(await resolveDataLocations()).toEqual({
      mode: 'custom',
      rootPath: root,
      databasePath: join(root, 'tavori-learn.db'),
      cardMediaPath: join(root, 'media'),
      deckCoverPath: join(root, 'deck-covers'),
    });
    expect(await getDatabaseConnectionString()).toBe(`sqlite:${join(root, 'tavori-learn.db')}`);
  });
});
