// Usage: node bench/import/run.mjs [rows] [--collection <file.db>]   (from the repository root, after the native build)
// Imports a CSV file of basic cards into new decks through the page's import dialog, in Chromium
// against the test host, and prints the time per card as a ratio to the native note command
// (`create_single_card_note` through the dispatcher, from bench-note-commands) in the same run.
// With a collection (make-mixed-collection.mjs), the same file is imported into a copy of it too, and
// that time is printed beside the one into the empty collection: it must stay within the target
// and not grow with the collection. The time runs from the click on the import button to the success
// message. Exit code 1 when a target is missed.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { launchBrowser, openPage, startHost } from '../../tests/e2e/harness.mjs';

const TARGET_RATIO = 3;
const TARGET_SECONDS = 3;
// Into the collection against into an empty one: what the import costs must not depend on what is there.
const TARGET_GROWTH = 1.5;
const positional = process.argv.slice(2).filter((argument, index, all) => !argument.startsWith('--') && all[index - 1] !== '--collection');
const rows = Number(positional[0] ?? 1000);
const collectionIndex = process.argv.indexOf('--collection');
const collection = collectionIndex > 0 ? resolve(process.argv[collectionIndex + 1]) : null;
const repository = resolve(import.meta.dirname, '../..');

function nativeCommandMicroseconds() {
  const output = execFileSync(join(repository, 'build/bench/bench-note-commands'), { encoding: 'utf8' });
  const line = output.split('\n').find((text) => text.startsWith('create_single_card_note'));
  return Number(line.trim().split(/\s+/)[1]);
}

function csv(count) {
  const lines = ['deck;front;back'];
  for (let i = 0; i < count; i += 1) lines.push(`Deck ${i % 10};Frage ${i}?;Antwort ${i}`);
  return `${lines.join('\r\n')}\r\n`;
}

// Waits until the page has had no request to its host open for a while: the reads the opened views
// started on a large collection are not part of the import.
async function settle(page, quietMs = 500) {
  await page.evaluate(() => {
    if (window.__requests) return;
    const requests = { open: 0, lastEnded: performance.now() };
    window.__requests = requests;
    const originalFetch = window.fetch.bind(window);
    window.fetch = (input, init) => {
      requests.open += 1;
      return originalFetch(input, init).finally(() => {
        requests.open -= 1;
        requests.lastEnded = performance.now();
      });
    };
  });
  await page.waitForFunction(
    (quiet) => window.__requests.open === 0 && performance.now() - window.__requests.lastEnded > quiet,
    quietMs,
    { polling: 50, timeout: 30 * 60 * 1000 },
  );
}

async function importMilliseconds(browser, count, databaseFile = null) {
  const host = await startHost();
  try {
    if (databaseFile) {
      mkdirSync(host.appConfig, { recursive: true });
      copyFileSync(databaseFile, join(host.appConfig, 'tavori-learn.db'));
    }
    const { page, context } = await openPage(browser, host, { locale: 'en-US' });
    const file = join(host.folders.home, 'cards.csv');
    writeFileSync(file, csv(count));
    if (databaseFile) {
      // A collection opens on the overview; the dialog is reached from the settings page.
      await page.getByTestId('app-frame').waitFor({ timeout: 30 * 60 * 1000 });
      await page.locator('nav button', { hasText: 'Settings' }).click();
      await page.getByRole('button', { name: 'Open export' }).click();
    } else {
      await page.getByRole('button', { name: 'Import data' }).click();
    }
    const dialog = page.getByTestId('import-export-dialog');
    await host.scriptDialogs({ open: [file] });
    await dialog.getByRole('button', { name: 'Choose file' }).click();
    const importButton = dialog.getByRole('button', { name: `Import ${count} cards` });
    await importButton.waitFor({ timeout: 30 * 60 * 1000 });
    await settle(page);
    const started = performance.now();
    await importButton.click();
    await dialog
      .getByTestId('import-export-success')
      .getByText(`${count} cards imported · 10 new decks`)
      .waitFor({ timeout: 30 * 60 * 1000 });
    const elapsed = performance.now() - started;
    await context.close();
    return elapsed;
  } finally {
    await host.stop();
  }
}

const verdict = (pass) => (pass ? 'pass' : 'MISS');
const load = () => loadavg().map((value) => value.toFixed(1)).join(' ');

const browser = await launchBrowser();
try {
  console.log(`load average at the start: ${load()}`);
  const native = nativeCommandMicroseconds();
  const empty = await importMilliseconds(browser, rows);
  const perCard = (empty * 1000) / rows;
  const ratio = perCard / native;
  console.log(`${rows} cards into an empty collection: ${(empty / 1000).toFixed(2)} s, ${(perCard / 1000).toFixed(3)} ms ` +
    `per card through the page, native command ${(native / 1000).toFixed(2)} ms, ratio ${ratio.toFixed(2)} ` +
    `(target <= ${TARGET_RATIO}): ${verdict(ratio <= TARGET_RATIO)}`);
  let passed = ratio <= TARGET_RATIO;
  if (collection) {
    const into = await importMilliseconds(browser, rows, collection);
    const growth = into / empty;
    const fast = into / 1000 <= TARGET_SECONDS;
    console.log(`${rows} cards into ${collection}: ${(into / 1000).toFixed(2)} s (target <= ${TARGET_SECONDS} s): ` +
      `${verdict(fast)}; against the empty collection ${growth.toFixed(2)}x (target <= ${TARGET_GROWTH}): ` +
      `${verdict(growth <= TARGET_GROWTH)}`);
    passed = passed && fast && growth <= TARGET_GROWTH;
  }
  console.log(`load average at the end: ${load()}`);
  process.exitCode = passed ? 0 : 1;
} finally {
  await browser.close();
}
