// Usage: node bench/import/run.mjs [rows]   (from the repository root, after the native build)
// Imports a CSV file of basic cards into new decks through the page's import dialog, in Chromium
// against the test host, and prints the time per card as a ratio to the native note command
// (`create_single_card_note` through the dispatcher, from bench-note-commands) in the same run.
// The time runs from the click on the import button to the success message. Exit code 1 above
// the target.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { launchBrowser, openPage, startHost } from '../../tests/e2e/harness.mjs';

const TARGET_RATIO = 3;
const rows = Number(process.argv[2] ?? 1000);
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

async function importMilliseconds(browser, count) {
  const host = await startHost();
  try {
    const { page, context } = await openPage(browser, host, { locale: 'en-US' });
    const file = join(host.folders.home, 'cards.csv');
    writeFileSync(file, csv(count));
    await page.getByRole('button', { name: 'Import data' }).click();
    const dialog = page.getByTestId('import-export-dialog');
    await host.scriptDialogs({ open: [file] });
    await dialog.getByRole('button', { name: 'Choose file' }).click();
    const importButton = dialog.getByRole('button', { name: `Import ${count} cards` });
    await importButton.waitFor();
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

const browser = await launchBrowser();
try {
  const native = nativeCommandMicroseconds();
  const perCard = ((await importMilliseconds(browser, rows)) * 1000) / rows;
  const ratio = perCard / native;
  console.log(`${rows} cards: ${(perCard / 1000).toFixed(2)} ms per card through the page, native command ` +
    `${(native / 1000).toFixed(2)} ms, ratio ${ratio.toFixed(2)} (target <= ${TARGET_RATIO})`);
  process.exitCode = ratio <= TARGET_RATIO ? 0 : 1;
} finally {
  await browser.close();
}
