// A collection moved to a folder of the user's that later cannot be written (a read-only mount): the
// program says so and names the folder instead of greeting a first start, and the collection and the
// saved root stay as they were.
import assert from 'node:assert/strict';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { startTestHost } from '../support/test-host.mjs';
import { openPage, sql, testHostPath, useBrowser } from './harness.mjs';
import { afterReload, openSettings, showSettings } from './settings-steps.mjs';

const browser = useBrowser();

const savedRoot = (host) => JSON.parse(readFileSync(join(host.appData, 'storage-bootstrap.json'), 'utf8')).dataRoot;

const filesOf = (folder) =>
  Object.fromEntries(readdirSync(folder, { recursive: true }).map((name) => [name, readFileSync(join(folder, name), { encoding: null }).length]));

// Starts the test host in a mount namespace of its own in which `folder` is mounted read-only, so even a
// host run by root cannot write there.
function readOnlyHost(folder) {
  const scripts = mkdtempSync(join(tmpdir(), 'tavori-ro-'));
  const wrapper = join(scripts, 'host-on-read-only-folder.sh');
  writeFileSync(
    wrapper,
    '#!/bin/sh\nexec unshare -m sh -c \'mount --bind "$TZ_RO_FOLDER" "$TZ_RO_FOLDER" && ' +
      'mount -o remount,bind,ro "$TZ_RO_FOLDER" && exec "$TZ_RO_HOST"\'\n',
  );
  chmodSync(wrapper, 0o755);
  return { wrapper, remove: () => rmSync(scripts, { recursive: true, force: true }) };
}

async function closeConnections(host) {
  const response = await fetch(`${host.url}/__ipc/${encodeURIComponent('plugin:sql|close')}`, { method: 'POST', body: '{}' });
  assert.equal(response.status, 200);
}

test('a custom root that cannot be written shows that it cannot be written, and keeps the collection and the saved root', async () => {
  const first = await startTestHost();
  const picked = join(first.folders.home, 'Sync');
  const root = join(picked, 'TAVORI Zirer');
  let second;
  const wrapper = readOnlyHost(picked);
  try {
    // A collection moved to a picked folder, as the user did it.
    const host = {
      ...first,
      scriptDialogs: (script) => fetch(`${first.url}/__test/dialogs`, { method: 'POST', body: JSON.stringify(script) }),
    };
    const { context, page } = await openSettings(browser(), host);
    await sql(page, "INSERT INTO decks (id, name, description, created_at, sort_order) VALUES ('d-1', 'Biologie', '', '2026-03-01T10:00:00.000Z', 0)");
    mkdirSync(picked);
    await host.scriptDialogs({ open: [picked], message: [true] });
    const moved = page.waitForEvent('load');
    await page.getByRole('button', { name: 'Change location' }).click();
    await afterReload(page, moved);
    await showSettings(page);
    assert.equal(savedRoot(first), root);
    await context.close();
    await closeConnections(first);
    await first.kill();
    const before = filesOf(root);

    second = await startTestHost(wrapper.wrapper, {
      root: first.folders.root,
      env: { TZ_RO_FOLDER: picked, TZ_RO_HOST: testHostPath },
    });
    for (const locale of ['de-DE', 'en-US']) {
      const opened = await openPage(browser(), second, { locale });
      const screen = opened.page.getByTestId('storage-unwritable');
      await screen.waitFor();
      const text = await screen.textContent();
      assert.match(text, locale === 'de-DE' ? /kann nicht beschrieben werden/ : /cannot be written/);
      assert.ok(text.includes(root), text);
      assert.equal(await opened.page.getByTestId('onboarding').count(), 0);
      if (locale === 'de-DE') await opened.page.screenshot({ path: join(tmpdir(), 'tavori-storage-unwritable.png') });
      await opened.context.close();
    }
    assert.equal(savedRoot(second), root);
    assert.deepEqual(filesOf(root), before);
  } finally {
    wrapper.remove();
    if (second) await second.stop();
    else rmSync(first.folders.root, { recursive: true, force: true });
  }
});
