// Steps the settings journeys share: reaching the settings page and coming back after a reload.
import { openPage, PAGE_LOAD_LIMIT_MS } from './harness.mjs';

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

// Resolves once `text` has been in the page, which shows it only for a moment before it reloads itself:
// a busy machine can poll past it, so the page reports it the moment it appears. Call before the click.
export async function shownBeforeReload(page, text) {
  let shown;
  const seen = new Promise((resolve) => {
    shown = resolve;
  });
  const name = `__shown${Math.random().toString(36).slice(2)}`;
  await page.exposeFunction(name, () => shown());
  await page.evaluate(
    ({ name, text }) => {
      const check = () => {
        if (document.body.textContent.includes(text)) window[name]();
      };
      new MutationObserver(check).observe(document.body, { subtree: true, childList: true, characterData: true });
      check();
    },
    { name, text },
  );
  return () => {
    let timer;
    const limit = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`"${text}" was not shown within ${PAGE_LOAD_LIMIT_MS} ms`)), PAGE_LOAD_LIMIT_MS);
    });
    return Promise.race([seen, limit]).finally(() => clearTimeout(timer));
  };
}
