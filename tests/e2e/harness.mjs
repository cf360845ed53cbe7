// Browser journeys run the real page in Debian's Chromium against the real test host.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { chromium } from 'playwright-core';
import { startTestHost, testHostPath } from '../support/test-host.mjs';

export { testHostPath };

// How long a journey waits for what the user would see: far above what a quiet machine needs, so a
// busy one only makes the journey slower.
export const WAIT_LIMIT_MS = 30_000;

// A page load on a machine at load 40-50 took 18-26 s, so loads and Playwright's own actions get a bound
// far above that rather than Playwright's 30 s.
export const PAGE_LOAD_LIMIT_MS = 180_000;

// Runs the check until it passes and gives its result; past the limit its last failure is thrown.
export async function eventually(check, { timeout = WAIT_LIMIT_MS } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    try {
      return await check();
    } catch (error) {
      if (Date.now() >= deadline) throw error;
    }
    await sleep(50);
  }
}

// Reads until the value is deeply equal to the expected one (a page redraws and saves in the background).
export const eventuallyEqual = (read, expected, options) => eventually(async () => assert.deepEqual(await read(), expected), options);

export const eventuallyMatch = (read, pattern, options) => eventually(async () => assert.match(await read(), pattern), options);

const repository = resolve(import.meta.dirname, '../..');

const chromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

// A test host with its own empty user folders and its file dialogs scriptable. `stop()` ends it and
// removes the folders.
export async function startHost() {
  const host = await startTestHost();
  return {
    ...host,
    // Queues answers for the next dialogs: {open: [...], save: [...], message: [...]}.
    async scriptDialogs(script) {
      const response = await fetch(`${host.url}/__test/dialogs`, { method: 'POST', body: JSON.stringify(script) });
      if (!response.ok) throw new Error(`scripting dialogs failed: ${response.status}`);
    },
    async dialogCalls() {
      return (await fetch(`${host.url}/__test/dialogs`)).json();
    },
  };
}

// Every context of this browser, the journeys' own included, waits with the bound above.
export async function launchBrowser() {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    args: chromiumArgs,
  });
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (options) => {
    const context = await newContext(options);
    context.setDefaultNavigationTimeout(PAGE_LOAD_LIMIT_MS);
    context.setDefaultTimeout(PAGE_LOAD_LIMIT_MS);
    return context;
  };
  return browser;
}

// One browser for all journeys of a file: launched before the first, closed after the last. The
// accessor works once the journeys run.
export function useBrowser() {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });
  return () => browser;
}

// A fresh browser context (its own local storage) with the given language and size.
export async function openPage(browser, host, { locale = 'de-DE', width = 1280, height = 800, path = '/' } = {}) {
  const context = await browser.newContext({ locale, viewport: { width, height } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  await page.goto(`${host.url}${path}`);
  return { context, page, errors };
}

// Loads the page's own platform layer into the page as `window.TavoriPlatform`, so a journey can
// call the host exactly as the page does; once per loaded page.
export async function addPlatformToPage(page) {
  if (await page.evaluate(() => 'TavoriPlatform' in window)) return;
  await page.addScriptTag({ path: await platformBundle() });
}

const PAGE_DATABASE = 'sqlite:tavori-learn.db';

// Runs one statement through the platform layer on the page's database (or the one named): the rows
// of a SELECT or PRAGMA, else the execute result.
export async function sql(page, query, values = [], database = PAGE_DATABASE) {
  await addPlatformToPage(page);
  return page.evaluate(
    async ({ query, values, database }) => {
      const db = await window.TavoriPlatform.Database.load(database);
      return /^\s*(SELECT|PRAGMA)/i.test(query) ? db.select(query, values) : db.execute(query, values);
    },
    { query, values, database },
  );
}

// The error a statement is refused with, or null when it runs.
export async function sqlError(page, query, values = [], database = PAGE_DATABASE) {
  await addPlatformToPage(page);
  return page.evaluate(
    async ({ query, values, database }) => {
      const db = await window.TavoriPlatform.Database.load(database);
      return db.execute(query, values).then(
        () => null,
        (error) => error,
      );
    },
    { query, values, database },
  );
}

let bundlePath;
async function platformBundle() {
  if (bundlePath) return bundlePath;
  const { build } = await import('vite');
  const outDir = mkdtempSync(join(tmpdir(), 'tavori-platform-'));
  process.once('exit', () => rmSync(outDir, { recursive: true, force: true }));
  await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      outDir,
      emptyOutDir: true,
      lib: { entry: join(repository, 'ui/platform/index.ts'), name: 'TavoriPlatform', formats: ['iife'], fileName: () => 'platform.js' },
    },
  });
  bundlePath = join(outDir, 'platform.js');
  return bundlePath;
}
