// Steps the settings journeys share: reaching the settings page and waiting for a saved value.
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { openPage } from './harness.mjs';

// Polls until the read gives the expected value; a save runs in the background of a blur or click.
export async function eventually(read, expected, { attempts = 100 } = {}) {
  let last;
  for (let attempt = 0; attempt < attempts; attempt += 1) {
    last = await read();
    try {
      assert.deepEqual(last, expected);
      return;
    } catch {
      await sleep(50);
    }
  }
  assert.deepEqual(last, expected);
}

export async function finishOnboarding(page) {
  await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
  await page.getByTestId('app-frame').waitFor();
}

export async function showSettings(page) {
  await page.locator('nav button[data-section="settings"]').click();
  await page.getByTestId('settings-footer').waitFor();
}

// A new English page past the first-run screen, showing the settings.
export async function openSettings(browser, host) {
  const opened = await openPage(browser, host, { locale: 'en-US' });
  await finishOnboarding(opened.page);
  await showSettings(opened.page);
  return opened;
}

// The frame again after the page reloaded itself.
export async function afterReload(page, reloaded) {
  await reloaded;
  await page.getByTestId('app-frame').waitFor();
}
