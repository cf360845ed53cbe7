// Steps the settings journeys share: reaching the settings page and coming back after a reload.
import { openPage } from './harness.mjs';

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
