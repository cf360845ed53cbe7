// What the user sees after the flows that end in a reload, and when a storage move is refused: the
// start on the overview with the confirmation on it, and a failure with its whole path and what to do next.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { eventuallyEqual, sql, startHost, useBrowser } from './harness.mjs';
import { shoot } from './screenshots.mjs';
import { afterReload, openSettings, showSettings } from './settings-steps.mjs';

const browser = useBrowser();

const T = '2026-03-01T10:00:00.000Z';

// The notice after a reload: on the overview every start begins on, within the window, with the given text.
async function expectNotice(page, text) {
  await page.locator('main[data-section="overview"]').waitFor();
  const notice = page.getByTestId('reload-notice');
  await notice.getByText(text).waitFor();
  const box = await notice.boundingBox();
  const viewport = page.viewportSize();
  assert.ok(box.y >= 0 && box.y + box.height <= viewport.height, `the notice lies outside the window: ${JSON.stringify(box)}`);
}

async function useTheme(page, theme) {
  await sql(page, 'UPDATE app_settings SET theme = $1 WHERE id = 1', [theme]);
}

for (const theme of ['dark', 'light']) {
  test(`a storage move, its way back and a restore are confirmed after the reload, and a refused move says what to do (${theme})`, async () => {
    const host = await startHost();
    try {
      const { page, errors } = await openSettings(browser(), host);
      await useTheme(page, theme);
      await sql(page, `INSERT INTO decks (id, name, description, created_at, sort_order) VALUES ('d-1', 'Latein', '', '${T}', 0)`);

      // Deep enough that the whole path is wider than the storage block.
      const picked = join(
        host.folders.home,
        'Dokumente',
        'Lernen-und-Wiederholen',
        'Sprachen-Latein-Griechisch',
        'Sicherungen-vom-Jahr-2026',
        'TAVORI-Lernstaende-und-Sicherungskopien-fuer-den-Wechsel',
      );
      const root = join(picked, 'TAVORI Zirer');
      mkdirSync(picked, { recursive: true });
      await host.scriptDialogs({ open: [picked], message: [true] });
      const movedOut = page.waitForEvent('load');
      await page.getByRole('button', { name: 'Change location' }).click();
      await afterReload(page, movedOut);
      await expectNotice(page, 'Your data is now at the new storage location.');
      await shoot(page, `settings-notice-storage-moved-${theme}`);
      await page.getByRole('button', { name: 'Dismiss notice' }).click();
      assert.equal(await page.getByTestId('reload-notice').count(), 0);
      await showSettings(page);

      await host.scriptDialogs({ message: [true] });
      const movedBack = page.waitForEvent('load');
      await page.getByRole('button', { name: 'Restore default' }).click();
      await afterReload(page, movedBack);
      await expectNotice(page, 'Your data is back at the default storage location.');
      // Another section leaves the notice behind.
      await showSettings(page);
      assert.equal(await page.getByTestId('reload-notice').count(), 0);

      await host.scriptDialogs({ open: [picked], message: [true] });
      await page.getByRole('button', { name: 'Change location' }).click();
      const error = page.getByTestId('storage-error');
      await error.getByText(`Der Zielordner existiert bereits: ${root}`).waitFor();
      assert.equal(
        await error.evaluate((element) => element.scrollWidth <= element.clientWidth && getComputedStyle(element).overflow !== 'hidden'),
        true,
      );
      await page.getByTestId('storage-error-hint').getByText('Choose another folder or try again. Your data stays at the current storage location.').waitFor();
      await shoot(page, `settings-storage-refused-${theme}`);

      const archive = join(host.folders.home, 'backup.tavori');
      await host.scriptDialogs({ save: [archive], open: [archive] });
      await page.getByRole('button', { name: 'Open export' }).click();
      const dialog = page.getByTestId('import-export-dialog');
      await dialog.locator('select').getByText('Latein').waitFor({ state: 'attached' });
      await dialog.getByText('TAVORI Zirer backup', { exact: true }).click();
      await dialog.getByRole('button', { name: 'Export', exact: true }).click();
      await dialog.getByTestId('import-export-success').waitFor();
      await dialog.getByRole('button', { name: 'Choose backup' }).click();
      await dialog.getByTestId('restore-preview').getByRole('button', { name: 'Restore', exact: true }).click();
      const reloaded = page.waitForEvent('load');
      await dialog.getByTestId('restore-confirmation').getByRole('button', { name: 'Restore now' }).click();
      await afterReload(page, reloaded);
      await expectNotice(page, 'The backup was restored.');
      await shoot(page, `settings-notice-backup-restored-${theme}`);
      assert.deepEqual(errors, []);
    } finally {
      await host.stop();
    }
  });
}

test('a plain reload shows no notice and starts on the overview', async () => {
  const host = await startHost();
  try {
    const { page, errors } = await openSettings(browser(), host);
    await afterReload(page, page.reload());
    await page.locator('main[data-section="overview"]').waitFor();
    assert.equal(await page.getByTestId('reload-notice').count(), 0);
    await eventuallyEqual(() => page.locator('main').getAttribute('data-section'), 'overview');
    assert.deepEqual(errors, []);
  } finally {
    await host.stop();
  }
});
