// CSV cards in and out through the import and export dialog with scripted file dialogs: a file with
// problems is refused row by row, the corrected file is imported, and the export writes the exact bytes.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { eventuallyEqual, openPage, sql, startHost, useBrowser } from './harness.mjs';
import { finishOnboarding, showSettings } from './settings-steps.mjs';

const browser = useBrowser();

const HEADER = 'subject_area;deck;deck_order;type;front;back;accepted_answers;case_sensitive';
const ROWS = [
  'Sprachen;Latein;;typed-recall;amare;lieben;gern haben | mögen;no',
  ';Biologie;4;;"Was ist eine ""Zelle""?";"Die kleinste\r\nEinheit";;',
];

test('import-only from the first-run screen, a refused file, the corrected import and the exact CSV export', async () => {
  const host = await startHost();
  try {
    const { page, errors } = await openPage(browser(), host, { locale: 'en-US' });
    await page.getByRole('button', { name: 'Import data' }).click();
    const dialog = page.getByTestId('import-export-dialog');
    await dialog.getByRole('heading', { name: 'Import data' }).waitFor();
    assert.equal(await dialog.getByTestId('export-panel').count(), 0);
    await dialog.getByRole('button', { name: 'Close' }).last().click();
    await dialog.waitFor({ state: 'detached' });

    await finishOnboarding(page);
    await showSettings(page);

    const broken = join(host.folders.home, 'broken.csv');
    writeFileSync(broken, `\uFEFF${HEADER}\r\n${ROWS[0]}\r\n;Chemie;;cloze;a;b;;\r\n;;;;x;y;;\r\n`);
    await host.scriptDialogs({ open: [broken] });
    await page.getByRole('button', { name: 'Open import' }).click();
    await dialog.getByTestId('export-panel').waitFor();
    await dialog.getByRole('button', { name: 'Choose file' }).click();
    await dialog.getByText('broken.csv').waitFor();
    await eventuallyEqual(() => dialog.getByTestId('import-issues').locator('li').allTextContents(), [
      'Row 3: Card type “cloze” is not supported yet.',
      'Row 4: Deck is missing.',
    ]);
    await eventuallyEqual(() => dialog.getByRole('button', { name: 'Import 1 card' }).isDisabled(), true);

    const fixed = join(host.folders.home, 'fixed.csv');
    writeFileSync(fixed, `\uFEFF${HEADER}\r\n${ROWS.join('\r\n')}\r\n`);
    await host.scriptDialogs({ open: [fixed] });
    await dialog.getByRole('button', { name: 'Choose file' }).click();
    await dialog.getByText('fixed.csv').waitFor();
    await dialog.getByRole('button', { name: 'Import 2 cards' }).click();
    await dialog.getByTestId('import-export-success').getByText('2 cards imported · 2 new decks').waitFor();
    assert.equal(await dialog.getByTestId('import-preview').count(), 0);

    assert.deepEqual(
      await sql(
        page,
        `SELECT decks.name, decks.sort_order, subject_areas.name AS area, cards.front, cards.back, card_notes.type
         FROM cards JOIN decks ON decks.id = cards.deck_id JOIN card_notes ON card_notes.id = cards.note_id
         LEFT JOIN subject_areas ON subject_areas.id = decks.subject_area_id ORDER BY decks.name`,
      ),
      [
        { name: 'Biologie', sort_order: 4, area: null, front: 'Was ist eine "Zelle"?', back: 'Die kleinste\r\nEinheit', type: 'basic' },
        { name: 'Latein', sort_order: 0, area: 'Sprachen', front: 'amare', back: 'lieben', type: 'typed-recall' },
      ],
    );

    mkdirSync(join(host.folders.home, 'out'));
    const exported = join(host.folders.home, 'out', 'cards.csv');
    await host.scriptDialogs({ save: [exported] });
    await dialog.getByRole('button', { name: 'Export', exact: true }).click();
    await dialog.getByTestId('import-export-success').getByText('Export saved.').waitFor();
    const saveCall = (await host.dialogCalls()).filter((call) => call.kind === 'save').at(-1);
    assert.equal(saveCall.options.defaultPath, 'tavori-learn-all-decks.csv');
    assert.equal(
      readFileSync(exported, 'utf8'),
      [
        '"subject_area";"subject_area_order";"deck";"deck_description";"deck_order";"type";"front";"back";"accepted_answers";"case_sensitive"',
        '"Sprachen";"0";"Latein";"";"0";"typed-recall";"amare";"lieben";"gern haben|mögen";"false"',
        '"";"";"Biologie";"";"4";"basic";"Was ist eine ""Zelle""?";"Die kleinste\r\nEinheit";"";"false"',
      ].join('\r\n'),
    );

    // A cancelled save dialog shows neither success nor error.
    const saveCalls = async () => (await host.dialogCalls()).filter((call) => call.kind === 'save');
    const savesBefore = (await saveCalls()).length;
    await dialog.locator('select').selectOption({ label: 'Biologie' });
    const exportButton = dialog.getByRole('button', { name: 'Export', exact: true });
    await exportButton.click();
    await eventuallyEqual(async () => (await saveCalls()).length, savesBefore + 1);
    await eventuallyEqual(() => exportButton.isEnabled(), true);
    assert.equal((await saveCalls()).at(-1).options.defaultPath, 'tavori-learn-Biologie.csv');
    assert.equal(await dialog.getByTestId('import-export-success').count(), 0);
    assert.equal(await dialog.getByTestId('import-export-error').count(), 0);
    assert.deepEqual(errors, []);
  } finally {
    await host.stop();
  }
});

test('a CSV file saved in Windows-1252 is imported with its umlauts, quotes and euro signs', async () => {
  const host = await startHost();
  try {
    const { page, errors } = await openPage(browser(), host, { locale: 'en-US' });
    await finishOnboarding(page);
    await showSettings(page);
    const picked = join(host.folders.home, 'Grundwortschatz.csv');
    copyFileSync(join(import.meta.dirname, 'fixtures/cards-windows-1252.csv'), picked);
    await host.scriptDialogs({ open: [picked] });
    await page.getByRole('button', { name: 'Open import' }).click();
    const dialog = page.getByTestId('import-export-dialog');
    await dialog.getByRole('button', { name: 'Choose file' }).click();
    await dialog.getByText('Grundwortschatz.csv').waitFor();
    await dialog.getByRole('button', { name: 'Import 3 cards' }).click();
    await dialog.getByTestId('import-export-success').waitFor();
    await eventuallyEqual(() => sql(page, 'SELECT front, back FROM cards ORDER BY front'), [
      { front: 'Größe – „Maß“', back: 'size €' },
      { front: 'Mädchen', back: 'girl' },
      { front: 'Straße', back: 'street' },
    ]);
    assert.deepEqual(errors, []);
  } finally {
    await host.stop();
  }
});
