// The settings page: the daily goal and the target retention are saved as they are committed and
// read back after a reload; a theme switched in the sidebar is kept by the next save here.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { eventuallyEqual, sql, startHost, useBrowser } from './harness.mjs';
import { openSettings, showSettings } from './settings-steps.mjs';

const browser = useBrowser();

const savedRow = async (page) =>
  (await sql(page, 'SELECT daily_goal, request_retention, theme FROM app_settings WHERE id = 1'))[0];

test('daily goal and retention are clamped, saved on commit and shown again after a reload', async () => {
  const host = await startHost();
  try {
    const { page, errors } = await openSettings(browser(), host);
    const goal = page.locator('#settings-daily-goal');
    await eventuallyEqual(() => goal.inputValue(), '50');
    await eventuallyEqual(() => page.getByTestId('settings-footer').textContent(), 'Changes are saved automatically.');

    await goal.fill('600');
    await goal.press('Enter');
    await eventuallyEqual(() => goal.inputValue(), '500');
    await eventuallyEqual(async () => (await savedRow(page)).daily_goal, 500);

    await page.getByRole('button', { name: '−5' }).click();
    await eventuallyEqual(async () => (await savedRow(page)).daily_goal, 495);
    await eventuallyEqual(() => goal.inputValue(), '495');

    await goal.fill('12.7');
    await goal.blur();
    await eventuallyEqual(async () => (await savedRow(page)).daily_goal, 12);

    await goal.fill('');
    await goal.blur();
    await eventuallyEqual(() => goal.inputValue(), '12');

    // A theme chosen in the sidebar must survive the next save made on this page.
    await page.locator('[data-theme-option="light"]').click();
    await eventuallyEqual(async () => (await savedRow(page)).theme, 'light');

    const slider = page.locator('#settings-retention');
    await eventuallyEqual(() => page.getByTestId('retention-value').textContent(), '90 %');
    await slider.focus();
    for (let step = 0; step < 5; step += 1) await slider.press('ArrowRight');
    await eventuallyEqual(() => page.getByTestId('retention-value').textContent(), '95 %');
    await eventuallyEqual(async () => savedRow(page), { daily_goal: 12, request_retention: 0.95, theme: 'light' });

    await page.reload();
    await page.getByTestId('app-frame').waitFor();
    await showSettings(page);
    await eventuallyEqual(() => page.locator('#settings-daily-goal').inputValue(), '12');
    await eventuallyEqual(() => page.getByTestId('retention-value').textContent(), '95 %');
    await eventuallyEqual(() => page.getByTestId('settings-appearance').getByRole('button', { name: 'Light' }).getAttribute('aria-pressed'), 'true');
    assert.deepEqual(errors, []);
  } finally {
    await host.stop();
  }
});

test('a language stored outside the enabled ones shows German, and choosing English saves it', async () => {
  const host = await startHost();
  try {
    const { page } = await openSettings(browser(), host);
    await sql(page, "UPDATE app_settings SET language = 'fr' WHERE id = 1");
    await page.reload();
    await page.getByTestId('app-frame').waitFor();
    await page.locator('nav button[data-section="settings"]').click();
    await page.getByTestId('settings-footer').waitFor();
    await eventuallyEqual(() => page.locator('#settings-language').inputValue(), 'de');
    await eventuallyEqual(() => page.getByTestId('settings-footer').textContent(), 'Änderungen werden automatisch gespeichert.');

    await page.locator('#settings-language').selectOption('en');
    await page.getByText('Changes are saved automatically.').waitFor();
    assert.equal((await sql(page, 'SELECT language FROM app_settings'))[0].language, 'en');
  } finally {
    await host.stop();
  }
});
