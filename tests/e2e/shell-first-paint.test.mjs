// The first paint: with the page's scripts held back, the document is already the splash's dark
// colour, so a light frame never shows between the window's own background and the themed page.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { startHost, useBrowser } from './harness.mjs';

const browser = useBrowser();

// The window's own colour, as host and page share it, in the form the browser reports it.
function windowBackground() {
  const shared = JSON.parse(readFileSync(new URL('../../ui/platform/sharedConstants.json', import.meta.url), 'utf8'));
  const [, ...channels] = shared.windowBackground.match(/^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/);
  return `rgb(${channels.map((channel) => parseInt(channel, 16)).join(', ')})`;
}

const SPLASH_BACKGROUND = windowBackground();

test('before any script of the bundle runs, the styled document has the dark start-up background', async () => {
  const host = await startHost();
  try {
    const context = await browser().newContext({ locale: 'en-US', viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    let releaseScripts;
    const scriptsHeld = new Promise((resolve) => (releaseScripts = resolve));
    let heldRequests = 0;
    await page.route(/\/assets\/.*\.js$/, async (route) => {
      heldRequests += 1;
      await scriptsHeld;
      await route.continue();
    });

    await page.goto(host.url, { waitUntil: 'commit' });
    // The page's style sheet has been applied: its font rule is on the document.
    await page.waitForFunction(() => getComputedStyle(document.documentElement).fontFamily.includes('Inter Variable'));
    const beforeScripts = await page.evaluate(() => ({
      html: getComputedStyle(document.documentElement).backgroundColor,
      body: getComputedStyle(document.body).backgroundColor,
      rendered: document.getElementById('root').childElementCount,
    }));
    assert.ok(heldRequests > 0, 'the bundle request was held back');
    assert.deepEqual(beforeScripts, { html: SPLASH_BACKGROUND, body: SPLASH_BACKGROUND, rendered: 0 });

    releaseScripts();
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).waitFor();
    await context.close();
  } finally {
    await host.stop();
  }
});
