// A save in the deck detail reads again only the note it changed; what the list and the item view show
// afterwards must be what a fresh open of the deck shows, whatever the edit did to the note's cards.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { solidPng } from './png.mjs';
import { eventually, eventuallyEqual, openPage, sql, startHost, useBrowser } from './harness.mjs';

const browser = useBrowser();

async function seedDeck(page) {
  await sql(page, "INSERT INTO decks (id, name, created_at) VALUES ('deck', 'Biology', '2025-01-01T00:00:00.000Z')");
  const note = (id, type, content, at) =>
    sql(page, "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ($1, 'deck', $2, $3, $4, $4)", [
      id,
      type,
      JSON.stringify(content),
      at,
    ]);
  const card = (id, noteId, key, front, back, at) =>
    sql(page, "INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES ($1, 'deck', $2, $3, $4, $5, $6)", [
      id,
      front,
      back,
      at,
      noteId,
      key,
    ]);
  await note('n-basic', 'basic', { front: 'What is ATP?', back: 'The energy currency' }, '2025-01-04T00:00:00.000Z');
  await card('c-basic', 'n-basic', 'basic', 'What is ATP?', 'The energy currency', '2025-01-04T00:00:00.000Z');
  await note('n-cloze', 'cloze', { text: '{{c1::Mitochondria}} make ATP' }, '2025-01-03T00:00:00.000Z');
  await card('c-cloze-1', 'n-cloze', 'cloze:c1', '`[…]` make ATP', 'Mitochondria make ATP', '2025-01-03T00:00:00.000Z');
  await note('n-reverse', 'reverse', { sideA: 'Cell', sideB: 'Zelle' }, '2025-01-02T00:00:00.000Z');
  await card('c-rev-1', 'n-reverse', 'reverse:a-to-b', 'Cell', 'Zelle', '2025-01-02T00:00:00.000Z');
  await card('c-rev-2', 'n-reverse', 'reverse:b-to-a', 'Zelle', 'Cell', '2025-01-02T00:00:00.000Z');
  await card('c-plain', null, 'basic', 'Plain question', 'Plain answer', '2025-01-01T00:00:00.000Z');
}

async function openDeck(page) {
  await page.locator('nav button[data-section="decks"]').click();
  const ungrouped = page.getByRole('region', { name: 'No subject area', exact: true });
  await ungrouped.getByRole('button', { expanded: false }).click();
  await ungrouped.getByRole('button', { name: 'Open' }).click();
  await page.getByRole('listbox', { name: 'Learning items of the deck' }).waitFor();
  await page.getByTestId('learning-item-view').waitFor();
}

const itemRows = (page) => page.getByRole('listbox', { name: 'Learning items of the deck' }).getByRole('option');

// The whole list, the counts, and the view of each item in turn.
async function shown(page) {
  const rows = await itemRows(page).allInnerTexts();
  const views = [];
  for (let index = 0; index < rows.length; index += 1) {
    await itemRows(page).nth(index).click();
    await eventuallyEqual(() => itemRows(page).nth(index).getAttribute('aria-selected'), 'true');
    const view = page.getByTestId('learning-item-view');
    await eventually(async () => assert.match(await view.innerText(), new RegExp(`${index + 1} of ${rows.length}`)));
    views.push(await view.innerText());
  }
  const counts = await page.getByTestId('deck-detail-counts').textContent();
  return { counts, rows, views };
}

async function edit(page, rowText, change) {
  await itemRows(page).filter({ hasText: rowText }).click();
  await page.getByTestId('learning-item-view').getByRole('button', { name: 'Edit' }).click();
  const dialog = page.getByTestId('card-editor-dialog');
  await dialog.waitFor();
  await change(dialog);
  await dialog.getByRole('button', { name: /^Save changes/ }).click();
  await dialog.waitFor({ state: 'detached' });
}

test('after each save the deck shows what a fresh open shows: a gap added, an image and a text changed, a side renamed', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 900 });
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
    await seedDeck(page);
    await page.reload();
    await openDeck(page);

    const edits = [
      ['Mitochondria make ATP', (dialog) => dialog.locator('textarea').nth(0).fill('{{c1::Mitochondria}} make {{c2::ATP}}')],
      [
        'What is ATP?',
        async (dialog) => {
          await dialog.getByLabel('Answer', { exact: true }).fill('The energy **currency** of cells');
          await dialog.locator('input[type="file"]').first().setInputFiles({ name: 'atp.png', mimeType: 'image/png', buffer: solidPng(64, 48) });
          await dialog.getByRole('button', { name: 'atp.png' }).waitFor();
        },
      ],
      ['Plain question', (dialog) => dialog.getByLabel('Question', { exact: true }).fill('A plainer question')],
      ['Zelle', (dialog) => dialog.locator('textarea').nth(0).fill('Nucleus')],
    ];
    for (const [rowText, change] of edits) {
      await edit(page, rowText, change);
      const afterSave = await shown(page);
      await page.reload();
      await openDeck(page);
      assert.deepEqual(afterSave, await shown(page), `after editing ${rowText}`);
    }
    assert.equal((await sql(page, "SELECT COUNT(*) AS n FROM cards WHERE note_id = 'n-cloze'"))[0].n, 2);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});
