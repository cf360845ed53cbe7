// A custom data root that cannot be written (mounted read-only, so not even a host run by root may
// write there): the database does not open, the failure is told apart as an unwritable folder naming
// the root, and neither the saved root nor the collection changes.
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { startTestHost, testHostPath, type RunningTestHost } from '../../tests/support/test-host.mjs';
import { dialog } from '../platform';
import { closeDatabase, getDatabase } from './database';
import { findTestHost, routePageTo } from './testing/testHost';
import { unwritableDataFolder } from './unwritableStorage';

const executable = findTestHost();

const filesOf = (folder: string) =>
  Object.fromEntries(
    readdirSync(folder, { recursive: true, encoding: 'utf8' }).map((name) => [
      name,
      readFileSync(join(folder, name), { flag: 'r' }).length,
    ]),
  );

// A start of the host in a mount namespace of its own, in which `TZ_RO_FOLDER` is mounted read-only.
function readOnlyWrapper(): { path: string; remove: () => void } {
  const folder = mkdtempSync(join(tmpdir(), 'tavori-ro-'));
  const path = join(folder, 'host-on-read-only-folder.sh');
  writeFileSync(
    path,
    '#!/bin/sh\nexec unshare -m sh -c \'mount --bind "$TZ_RO_FOLDER" "$TZ_RO_FOLDER" && ' +
      'mount -o remount,bind,ro "$TZ_RO_FOLDER" && exec "$TZ_RO_HOST"\'\n',
  );
  chmodSync(path, 0o755);
  return { path, remove: () => rmSync(folder, { recursive: true, force: true }) };
}

describe('a custom data root that cannot be written', () => {
  let host: RunningTestHost | undefined;
  let unroute = () => {};
  const wrapper = readOnlyWrapper();

  function route(running: RunningTestHost) {
    unroute();
    unroute = routePageTo({ ...running, baseUrl: running.url, home: '', configDir: '', localDataDir: '', cacheDir: '' });
  }

  afterAll(async () => {
    await closeDatabase().catch(() => undefined);
    unroute();
    await host?.stop();
    wrapper.remove();
  });

  it('is named as unwritable, and the saved root and the collection stay as they were', async () => {
    host = await startTestHost(executable);
    route(host);
    const picked = join(host.folders.home, 'Sync');
    const root = join(picked, 'TAVORI Zirer');
    mkdirSync(root, { recursive: true });
    // The folder the user picked is granted, the collection lies in it and is the saved root.
    await fetch(`${host.url}/__test/dialogs`, { method: 'POST', body: JSON.stringify({ open: [picked] }) });
    expect(await dialog.open({ title: 'Ordner', directory: true, recursive: true })).toBe(picked);
    // An empty file is an empty database, which the page's first open gives its schema.
    writeFileSync(join(root, 'tavori-learn.db'), '');
    mkdirSync(host.appData, { recursive: true });
    writeFileSync(join(host.appData, 'storage-bootstrap.json'), JSON.stringify({ dataRoot: root }));
    const database = await getDatabase();
    await database.execute("INSERT INTO decks (id, name, created_at) VALUES ('d', 'Biologie', '2026-03-01T10:00:00.000Z')");
    await closeDatabase();
    const bootstrap = readFileSync(join(host.appData, 'storage-bootstrap.json'), 'utf8');
    const before = filesOf(root);
    await host.kill();

    host = await startTestHost(wrapper.path, {
      root: host.folders.root,
      env: { TZ_RO_FOLDER: picked, TZ_RO_HOST: testHostPath },
    });
    route(host);
    const failure = await getDatabase().then(
      () => null,
      (error: unknown) => error,
    );
    expect(failure).not.toBeNull();
    expect(await unwritableDataFolder(failure)).toBe(root);
    await closeDatabase().catch(() => undefined);
    expect(readFileSync(join(host.appData, 'storage-bootstrap.json'), 'utf8')).toBe(bootstrap);
    expect(filesOf(root)).toEqual(before);
  });

  it('is not claimed for a failure of another kind', async () => {
    expect(await unwritableDataFolder(new Error('file is not a database'))).toBeNull();
  });
});
