// The storage block: all data copied into a picked folder and back to the default places through
// scripted folder and confirmation dialogs, with the files checked in both places, and a move the host
// refuses shown with its own message.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { eventuallyEqual, sql, startHost, useBrowser } from './harness.mjs';
import { afterReload, openSettings, showSettings } from './settings-steps.mjs';

const browser = useBrowser();

const T = '2026-03-01T10:00:00.000Z';
const insertDeck = (id, name) =>
  `INSERT INTO decks (id, name, description, created_at, sort_order) VALUES ('${id}', '${name}', '', '${T}', 0)`;

const storageMode = (page) => page.getByTestId('storage-mode').textContent();
const storagePaths = (page) => page.getByTestId('storage-path').allTextContents();
const savedRoot = (host) => JSON.parse(readFileSync(join(host.appData, 'storage-bootstrap.json'), 'utf8')).dataRoot;

test('the data moves into a picked folder and back, and a second move onto the same folder is refused', async () => {
  const host = await startHost();
  try {
    const { page, errors } = await openSettings(browser(), host);
    await sql(page, insertDeck('d-1', 'Vorher'));
    for (const [folder, file] of [['media', 'picture.png'], ['deck-covers', 'cover.png']]) {
      mkdirSync(join(host.appData, folder), { recursive: true });
      writeFileSync(join(host.appData, folder, file), folder);
    }
    const defaultDatabase = join(host.appConfig, 'tavori-learn.db');
    await eventuallyEqual(() => storageMode(page), 'Default');
    await eventuallyEqual(() => storagePaths(page), [defaultDatabase, join(host.appData, 'media'), join(host.appData, 'deck-covers')]);
    assert.equal(await page.getByRole('button', { name: 'Restore default' }).count(), 0);

    const picked = join(host.folders.home, 'Sync');
    const root = join(picked, 'TAVORI Zirer');
    mkdirSync(picked);
    await host.scriptDialogs({ open: [picked], message: [true] });
    const movedOut = page.waitForEvent('load');
    await page.getByRole('button', { name: 'Change location' }).click();
    await afterReload(page, movedOut);
    await showSettings(page);

    await eventuallyEqual(() => storageMode(page), 'Custom');
    await eventuallyEqual(() => storagePaths(page), [join(root, 'tavori-learn.db'), join(root, 'media'), join(root, 'deck-covers')]);
    assert.equal(savedRoot(host), root);
    assert.equal(readFileSync(join(root, 'media', 'picture.png'), 'utf8'), 'media');
    assert.equal(readFileSync(join(root, 'deck-covers', 'cover.png'), 'utf8'), 'deck-covers');
    assert.equal(existsSync(defaultDatabase), true);
    const [folderCall, confirmCall] = await host.dialogCalls();
    assert.deepEqual(folderCall, {
      kind: 'open',
      options: { title: 'Choose a new storage location', directory: true, multiple: false },
    });
    assert.deepEqual(confirmCall, {
      kind: 'message',
      options: {
        message: `TAVORI Zirer will copy your data to:\n\n${root}\n\nYour existing data will remain available as a safety backup.`,
        title: 'Change storage location',
        kind: 'warning',
        buttons: 'OkCancel',
      },
    });

    const customDatabase = `sqlite:${join(root, 'tavori-learn.db')}`;
    await eventuallyEqual(() => sql(page, 'SELECT name FROM decks', [], customDatabase), [{ name: 'Vorher' }]);
    await sql(page, insertDeck('d-2', 'Nur im Ordner'), [], customDatabase);

    await host.scriptDialogs({ message: [true] });
    const movedBack = page.waitForEvent('load');
    await page.getByRole('button', { name: 'Restore default' }).click();
    await afterReload(page, movedBack);
    await showSettings(page);

    await eventuallyEqual(() => storageMode(page), 'Default');
    assert.equal(savedRoot(host), undefined);
    await eventuallyEqual(() => sql(page, 'SELECT name FROM decks ORDER BY name'), [{ name: 'Nur im Ordner' }, { name: 'Vorher' }]);
    assert.equal(existsSync(join(host.appConfig, 'tavori-learn.db.before-restore.bak')), true);
    assert.equal(existsSync(join(root, 'tavori-learn.db')), true);

    await host.scriptDialogs({ open: [picked], message: [true] });
    await page.getByRole('button', { name: 'Change location' }).click();
    await page.getByTestId('storage-error').getByText(`Der Zielordner existiert bereits: ${root}`).waitFor();
    await eventuallyEqual(() => storageMode(page), 'Default');
    assert.equal(savedRoot(host), undefined);
    await eventuallyEqual(() => page.getByRole('button', { name: 'Change location' }).isEnabled(), true);
    await eventuallyEqual(() => sql(page, 'SELECT COUNT(*) AS decks FROM decks'), [{ decks: 2 }]);
    assert.deepEqual(errors, []);
  } finally {
    await host.stop();
  }
});

test('cancelling the folder dialog or the confirmation changes nothing', async () => {
  const host = await startHost();
  try {
    const { page } = await openSettings(browser(), host);
    const picked = join(host.folders.home, 'Elsewhere');
    mkdirSync(picked);
    await host.scriptDialogs({ open: [null, picked], message: [false] });
    const change = page.getByRole('button', { name: 'Change location' });
    const kinds = async () => (await host.dialogCalls()).map((call) => call.kind);
    await change.click();
    await eventuallyEqual(kinds, ['open']);
    await eventuallyEqual(() => change.isEnabled(), true);
    await change.click();
    await eventuallyEqual(kinds, ['open', 'open', 'message']);
    await eventuallyEqual(() => change.isEnabled(), true);
    await eventuallyEqual(() => storageMode(page), 'Default');
    assert.equal(existsSync(join(picked, 'TAVORI Zirer')), false);
    assert.equal(await page.getByTestId('storage-error').count(), 0);
    await eventuallyEqual(() => sql(page, 'SELECT COUNT(*) AS decks FROM decks'), [{ decks: 0 }]);
  } finally {
    await host.stop();
  }
});

// Holds the next request to one host call until `release` is called; `arrived` resolves when it came.
async function holdCall(page, name) {
  const path = `/__ipc/${encodeURIComponent(name)}`;
  let arrive;
  const arrived = new Promise((resolve) => {
    arrive = resolve;
  });
  let release;
  const released = new Promise((resolve) => {
    release = resolve;
  });
  await page.route(
    (url) => url.pathname === path,
    async (route) => {
      arrive();
      await released;
      await route.continue();
    },
    { times: 1 },
  );
  return { arrived, release };
}

test('the change button reads as copying only once the confirmation was answered', async () => {
  const host = await startHost();
  try {
    const { page, errors } = await openSettings(browser(), host);
    const picked = join(host.folders.home, 'Later');
    mkdirSync(picked);
    await host.scriptDialogs({ open: [picked], message: [true] });
    const confirmation = await holdCall(page, 'plugin:dialog|message');
    const copy = await holdCall(page, 'migrate_storage_files');
    const held = page.getByTestId('storage-mode').locator('xpath=../..').getByRole('button').last();
    await page.getByRole('button', { name: 'Change location' }).click();

    await confirmation.arrived;
    await eventuallyEqual(() => held.isDisabled(), true);
    assert.equal((await held.textContent()).trim(), 'Change location');

    confirmation.release();
    await copy.arrived;
    await eventuallyEqual(async () => (await held.textContent()).trim(), 'Copying data...');
    const moved = page.waitForEvent('load');
    copy.release();
    await afterReload(page, moved);
    assert.deepEqual(errors, []);
  } finally {
    await host.stop();
  }
});
