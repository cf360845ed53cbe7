// A collection in a folder of the user's that cannot be written (a read-only mount, which holds for a
// host run by root too): the program says so and names the folder instead of greeting a first start,
// and the collection and the saved root stay as they were.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { startTestHost } from '../support/test-host.mjs';
import { openPage, testHostPath, useBrowser } from './harness.mjs';
import { shoot } from './screenshots.mjs';

const browser = useBrowser();

const filesOf = (folder) => readdirSync(folder, { recursive: true }).map((name) => [name, readFileSync(join(folder, name)).length]);

// A plain user gets a mount namespace only inside a user namespace of its own, where it counts as root.
const namespaceFlags = process.getuid() === 0 ? '-m' : '-r -m';
const namespaceRefusal = (() => {
  const probe = spawnSync('unshare', [...namespaceFlags.split(' '), 'true'], { encoding: 'utf8' });
  return probe.status === 0 ? null : `unshare ${namespaceFlags} is refused here (${probe.stderr.trim() || probe.error?.message})`;
})();

// A start of the host in a mount namespace of its own, in which TZ_RO_FOLDER is mounted read-only.
function readOnlyWrapper() {
  const folder = mkdtempSync(join(tmpdir(), 'tavori-ro-'));
  const path = join(folder, 'host-on-read-only-folder.sh');
  writeFileSync(
    path,
    `#!/bin/sh\nexec unshare ${namespaceFlags} sh -c 'mount --bind "$TZ_RO_FOLDER" "$TZ_RO_FOLDER" && ` +
      'mount -o remount,bind,ro "$TZ_RO_FOLDER" && exec "$TZ_RO_HOST"\'\n',
  );
  chmodSync(path, 0o755);
  return { path, remove: () => rmSync(folder, { recursive: true, force: true }) };
}

async function call(host, name, args) {
  const response = await fetch(`${host.url}/__ipc/${encodeURIComponent(name)}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  });
  assert.equal(response.status, 200, await response.clone().text());
  return response.json();
}

test('a custom root that cannot be written is named on a screen of its own, and the collection and the saved root stay', async (t) => {
  if (namespaceRefusal) {
    console.log(`skipped: ${namespaceRefusal}`);
    t.skip(namespaceRefusal);
    return;
  }
  const wrapper = readOnlyWrapper();
  const first = await startTestHost();
  let second;
  try {
    const picked = join(first.folders.home, 'Sync');
    const root = join(picked, 'TAVORI Zirer');
    mkdirSync(root, { recursive: true });
    // The folder was granted when the user picked it; the collection lies in it and is the saved root.
    await fetch(`${first.url}/__test/dialogs`, { method: 'POST', body: JSON.stringify({ open: [picked] }) });
    assert.equal(await call(first, 'plugin:dialog|open', { title: 'Ordner', directory: true, recursive: true }), picked);
    writeFileSync(join(root, 'tavori-learn.db'), '');
    const database = { db: `sqlite:${join(root, 'tavori-learn.db')}` };
    await call(first, 'plugin:sql|load', database);
    await call(first, 'plugin:sql|execute', { ...database, query: 'CREATE TABLE kept (id TEXT)', values: [] });
    await call(first, 'plugin:sql|close', database);
    mkdirSync(first.appData, { recursive: true });
    const bootstrap = JSON.stringify({ dataRoot: root });
    writeFileSync(join(first.appData, 'storage-bootstrap.json'), bootstrap);
    await first.kill();
    const before = filesOf(root);

    second = await startTestHost(wrapper.path, { root: first.folders.root, env: { TZ_RO_FOLDER: picked, TZ_RO_HOST: testHostPath } });
    const { page, context, errors } = await openPage(browser(), second, { locale: 'de-DE' });
    const screen = page.getByTestId('storage-unwritable');
    await screen.waitFor();
    const text = await screen.textContent();
    assert.match(text, /Der Speicherort kann nicht beschrieben werden/);
    assert.ok(text.includes(root), text);
    assert.equal(await page.getByTestId('onboarding').count(), 0);
    await shoot(page, 'storage-unwritable');
    await context.close();
    assert.deepEqual(errors, []);
    assert.equal(readFileSync(join(first.appData, 'storage-bootstrap.json'), 'utf8'), bootstrap);
    assert.deepEqual(filesOf(root), before);
  } finally {
    wrapper.remove();
    if (second) await second.stop();
    else await first.stop();
  }
});
