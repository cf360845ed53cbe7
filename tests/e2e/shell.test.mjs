// First start, onboarding, the start-up splash and the application frame.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { eventuallyEqual, openPage, sql, startHost, useBrowser } from './harness.mjs';

const browser = useBrowser();

async function settingsRow(page) {
  const [row] = await sql(page, 'SELECT language, theme, onboarding_completed FROM app_settings WHERE id = 1');
  return row;
}

async function setSettingsRow(page, assignments) {
  await sql(page, `UPDATE app_settings SET ${assignments} WHERE id = 1`);
}

const documentState = (page) =>
  page.evaluate(() => ({
    lang: document.documentElement.lang,
    dark: document.documentElement.classList.contains('dark'),
    rootDark: document.querySelector('[data-testid="app-root"]')?.classList.contains('dark') ?? null,
  }));

// Records what happens to the splash from the first script on, so no timing is assumed.
function watchSplash() {
  window.__splash = [];
  const seen = new Set();
  const note = (event) => {
    if (!seen.has(event)) window.__splash.push(event);
    seen.add(event);
  };
  new MutationObserver(() => {
    const splash = document.getElementById('tavori-startup');
    if (splash && getComputedStyle(splash).display !== 'none') note('shown');
    if (splash?.classList.contains('tavori-startup-ready')) note('fading');
    if (!splash && seen.has('shown')) note('removed');
  }).observe(document, { subtree: true, childList: true, attributes: true });
}

const splashEvents = (page) => page.evaluate(() => window.__splash);

test('first start in English: onboarding without splash; a language click saves nothing; continue saves and opens the frame; the next start shows the splash', async () => {
  const host = await startHost();
  try {
    const { page, context } = await openPage(browser(), host, { locale: 'en-US' });
    await page.getByRole('heading', { name: 'Choose your language' }).waitFor();
    assert.equal(await page.locator('#tavori-startup').isVisible(), false);
    await eventuallyEqual(() => page.evaluate(() => localStorage.getItem('tavori-learn:has-launched')), '1');
    await eventuallyEqual(() => page.getByRole('button', { name: /English/ }).getAttribute('aria-pressed'), 'true');

    await page.getByRole('button', { name: /Deutsch/ }).click();
    await page.getByRole('heading', { name: 'Sprache auswählen' }).waitFor();
    await eventuallyEqual(() => page.getByRole('button', { name: 'TAVORI Zirer starten' }).count(), 1);
    assert.equal((await documentState(page)).lang, 'de');
    await page.getByRole('button', { name: /English/ }).click();
    await page.getByRole('heading', { name: 'Choose your language' }).waitFor();
    await eventuallyEqual(() => settingsRow(page), { language: 'de', theme: 'dark', onboarding_completed: 0 });

    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
    await page.getByTestId('app-frame').waitFor();
    await eventuallyEqual(() => page.locator('nav [aria-current="page"]').textContent(), 'Overview');
    await eventuallyEqual(() => page.locator('main[data-section="overview"]').count(), 1);
    await eventuallyEqual(() => settingsRow(page), { language: 'en', theme: 'dark', onboarding_completed: 1 });
    await eventuallyEqual(() => documentState(page), { lang: 'en', dark: true, rootDark: true });

    await page.addInitScript(watchSplash);
    await page.reload();
    await page.getByTestId('app-frame').waitFor();
    await page.waitForFunction(() => window.__splash.includes('removed'));
    await eventuallyEqual(() => splashEvents(page), ['shown', 'fading', 'removed']);
    await eventuallyEqual(() => page.locator('nav [aria-current="page"]').textContent(), 'Overview');
    await context.close();
  } finally {
    await host.stop();
  }
});

test('the sidebar switches language and theme for the whole page, and the frame keeps its columns', async () => {
  const host = await startHost();
  try {
    const { page, context } = await openPage(browser(), host, { locale: 'en-US', width: 1280 });
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
    await page.getByTestId('app-frame').waitFor();
    await page.evaluate(() => {
      window.__settingsEvents = 0;
      window.addEventListener('tavori-learn:settings-changed', () => (window.__settingsEvents += 1));
    });
    const navigation = () => page.locator('nav button').allTextContents();
    await eventuallyEqual(() => navigation(), ['Overview', 'Study', 'Decks', 'Statistics', 'Settings']);

    await page.selectOption('#sidebar-language', 'de');
    await page.getByText('Schnellzugriff').waitFor();
    await eventuallyEqual(() => navigation(), ['Übersicht', 'Lernen', 'Decks', 'Statistiken', 'Einstellungen']);
    await eventuallyEqual(() => page.getByText('Daten lokal gespeichert').count(), 1);
    assert.equal((await documentState(page)).lang, 'de');

    await page.getByRole('button', { name: 'Hell' }).click();
    await page.waitForFunction(() => !document.documentElement.classList.contains('dark'));
    await eventuallyEqual(() => documentState(page), { lang: 'de', dark: false, rootDark: false });
    await eventuallyEqual(() => page.getByRole('button', { name: 'Hell' }).getAttribute('aria-pressed'), 'true');
    // Pressing the theme that is already on changes nothing.
    await page.getByRole('button', { name: 'Hell' }).click();
    await page.getByRole('button', { name: 'Dunkel' }).click();
    await page.waitForFunction(() => document.documentElement.classList.contains('dark'));
    await eventuallyEqual(() => documentState(page), { lang: 'de', dark: true, rootDark: true });
    await eventuallyEqual(() => page.evaluate(() => window.__settingsEvents), 3);
    await eventuallyEqual(() => settingsRow(page), { language: 'de', theme: 'dark', onboarding_completed: 1 });

    const columns = () =>
      page.getByTestId('app-frame').evaluate((frame) => getComputedStyle(frame).gridTemplateColumns.split(' ').length);
    await eventuallyEqual(() => columns(), 3);
    await eventuallyEqual(() => page.getByTestId('right-panel').isVisible(), true);
    await page.setViewportSize({ width: 1279, height: 800 });
    await page.waitForFunction(() => getComputedStyle(document.querySelector('[data-testid="app-frame"]')).gridTemplateColumns.split(' ').length === 2);
    await eventuallyEqual(() => page.getByTestId('right-panel').isVisible(), false);

    // A stored language without texts sets the document language and reads German.
    await page.getByRole('button', { name: 'Statistiken' }).click();
    await setSettingsRow(page, "language = 'fr', theme = 'light'");
    await page.reload();
    await page.getByTestId('app-frame').waitFor();
    await eventuallyEqual(() => documentState(page), { lang: 'fr', dark: false, rootDark: false });
    await eventuallyEqual(() => page.locator('nav [aria-current="page"]').textContent(), 'Übersicht');
    await context.close();
  } finally {
    await host.stop();
  }
});
