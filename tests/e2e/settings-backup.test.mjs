// Backup archives through the import and export dialog with scripted file dialogs: an export of all
// decks, a refused file, and a restore that brings the exported state back and reloads the page.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { eventuallyEqual, sql, startHost, useBrowser } from './harness.mjs';
import { afterReload, openSettings, showSettings, shownBeforeReload } from './settings-steps.mjs';

const browser = useBrowser();

const T = '2026-03-01T10:00:00.000Z';
const SEED = [
  `INSERT INTO decks (id, name, description, created_at, sort_order) VALUES ('d-latin', 'Latein', 'Vokabeln', '${T}', 0)`,
  `INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at)
     VALUES ('n-1', 'd-latin', 'basic', '{"front":"amare","back":"lieben"}', '${T}', '${T}')`,
  `INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key)
     VALUES ('c-1', 'd-latin', 'amare', 'lieben', '${T}', 'n-1', 'basic')`,
];

const deckNames = async (page) => (await sql(page, 'SELECT name FROM decks ORDER BY name')).map((row) => row.name);

test('a backup of all decks is exported, a foreign file is refused, and the restore brings the exported state back', async () => {
  const host = await startHost();
  try {
    const { page, errors } = await openSettings(browser(), host);
    for (const statement of SEED) await sql(page, statement);

    const archive = join(host.folders.home, 'backup.tavori');
    await host.scriptDialogs({ save: [archive] });
    await page.getByRole('button', { name: 'Open export' }).click();
    const dialog = page.getByTestId('import-export-dialog');
    await dialog.locator('select').getByText('Latein').waitFor({ state: 'attached' });
    await dialog.getByText('TAVORI Zirer backup', { exact: true }).click();
    await dialog.getByRole('button', { name: 'Export', exact: true }).click();
    await dialog.getByTestId('import-export-success').getByText('TAVORI Zirer backup saved.').waitFor();
    assert.equal(existsSync(archive), true);
    const saveCall = (await host.dialogCalls()).find((call) => call.kind === 'save');
    assert.match(saveCall.options.defaultPath, /^tavori-learn-all-decks-\d{4}-\d{2}-\d{2}\.tavori$/);

    const foreign = join(host.folders.home, 'notes.tavori');
    writeFileSync(foreign, 'not an archive');
    await host.scriptDialogs({ open: [foreign] });
    await dialog.getByRole('button', { name: 'Choose backup' }).click();
    await dialog.getByTestId('import-export-error').getByText('This file is not a valid TAVORI Zirer backup.').waitFor();
    assert.equal(await dialog.getByTestId('restore-preview').count(), 0);

    // The state the restore must undo: the deck gone, another one added.
    await sql(page, "DELETE FROM decks WHERE id = 'd-latin'");
    await sql(page, `INSERT INTO decks (id, name, description, created_at, sort_order) VALUES ('d-new', 'Neu', '', '${T}', 1)`);

    await host.scriptDialogs({ open: [archive] });
    await dialog.getByRole('button', { name: 'Choose backup' }).click();
    const preview = dialog.getByTestId('restore-preview');
    await preview.getByText('backup.tavori').waitFor();
    await eventuallyEqual(() => preview.locator('.grid > div p:last-child').allTextContents(), ['1', '1', '0', '0']);
    assert.equal(await dialog.getByTestId('import-export-error').count(), 0);

    await preview.getByRole('button', { name: 'Restore', exact: true }).click();
    const confirmation = dialog.getByTestId('restore-confirmation');
    await confirmation.getByText('All current decks, cards and learning progress will be replaced').waitFor();
    const reloaded = page.waitForEvent('load');
    const restoredShown = await shownBeforeReload(page, 'Backup restored. Reloading TAVORI Zirer...');
    await confirmation.getByRole('button', { name: 'Restore now' }).click();
    await restoredShown();
    await afterReload(page, reloaded);

    await eventuallyEqual(() => deckNames(page), ['Latein']);
    await eventuallyEqual(() => sql(page, 'SELECT front, back FROM cards'), [{ front: 'amare', back: 'lieben' }]);
    const safety = readdirSync(host.appConfig).filter((name) => name.startsWith('tavori-learn-before-restore-'));
    assert.equal(safety.length, 1);
    await showSettings(page);
    assert.deepEqual(errors, []);
  } finally {
    await host.stop();
  }
});

test('a restore the host refuses shows the failure, changes nothing and leaves the page working', async () => {
  const host = await startHost();
  try {
    const { page } = await openSettings(browser(), host);
    for (const statement of SEED) await sql(page, statement);

    const archive = join(host.folders.home, 'latein.tavori');
    await host.scriptDialogs({ save: [archive] });
    await page.getByRole('button', { name: 'Open export' }).click();
    const dialog = page.getByTestId('import-export-dialog');
    await dialog.locator('select').selectOption({ label: 'Latein' });
    await dialog.getByText('TAVORI Zirer backup', { exact: true }).click();
    await dialog.getByRole('button', { name: 'Export', exact: true }).click();
    await dialog.getByTestId('import-export-success').waitFor();
    assert.equal((await host.dialogCalls()).find((call) => call.kind === 'save').options.defaultPath.startsWith('tavori-learn-Latein-'), true);

    // The backup's card now lives in another deck, so writing the backup's rows must fail.
    await sql(page, `INSERT INTO decks (id, name, description, created_at, sort_order) VALUES ('d-other', 'Andere', '', '${T}', 1)`);
    await sql(page, "UPDATE cards SET deck_id = 'd-other', note_id = NULL WHERE id = 'c-1'");

    await host.scriptDialogs({ open: [archive] });
    await dialog.getByRole('button', { name: 'Choose backup' }).click();
    const preview = dialog.getByTestId('restore-preview');
    await preview.getByText('Single deck').waitFor();
    await preview.getByRole('button', { name: 'Restore', exact: true }).click();
    await dialog.getByTestId('restore-confirmation').getByRole('button', { name: 'Restore now' }).click();
    await dialog.getByTestId('import-export-error').getByText('The restore failed. Your existing data is unchanged.').waitFor();

    await eventuallyEqual(() => deckNames(page), ['Andere', 'Latein']);
    await eventuallyEqual(() => sql(page, 'SELECT id, deck_id FROM cards'), [{ id: 'c-1', deck_id: 'd-other' }]);
    await dialog.getByRole('button', { name: 'Close' }).last().click();
    const goal = page.locator('#settings-daily-goal');
    await goal.fill('77');
    await goal.press('Enter');
    await eventuallyEqual(async () => (await sql(page, 'SELECT daily_goal FROM app_settings'))[0].daily_goal, 77);
    await page.getByText('Changes are saved automatically.').waitFor();
    assert.equal(await page.getByText('The settings could not be saved.').count(), 0);
  } finally {
    await host.stop();
  }
});
