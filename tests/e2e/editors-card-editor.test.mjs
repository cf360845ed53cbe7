// The card editor opened from a deck: a basic, a cloze and an image-occlusion note created with
// their images, one note edited, and the failures the dialog shows.
import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { solidPng } from './png.mjs';
import { eventuallyEqual, openPage, sql, startHost, useBrowser } from './harness.mjs';

const browser = useBrowser();

const mediaFiles = (host) => {
  const folder = join(host.appData, 'media');
  return existsSync(folder) ? readdirSync(folder).sort() : [];
};

async function openNewDeck(page, name) {
  await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
  await page.locator('nav button[data-section="decks"]').click();
  await page.locator('main').getByRole('button', { name: 'New deck', exact: true }).click();
  await page.locator('#deck-name').fill(name);
  await page.getByRole('button', { name: 'Create deck' }).click();
  // The new deck's group starts collapsed like every group.
  const ungrouped = page.getByRole('region', { name: 'No subject area', exact: true });
  await ungrouped.getByRole('button', { expanded: false }).click();
  await ungrouped.getByRole('button', { name: 'Open' }).click();
  await page.getByRole('heading', { name }).waitFor();
  const [{ id }] = await sql(page, 'SELECT id FROM decks');
  return id;
}

// Files as the page receives them from a drop: built inside the page from the given bytes.
async function dropFiles(page, target, files) {
  const dataTransfer = await page.evaluateHandle((files) => {
    const transfer = new DataTransfer();
    for (const { name, type, base64 } of files) {
      const bytes = Uint8Array.from(atob(base64), (character) => character.charCodeAt(0));
      transfer.items.add(new File([bytes], name, { type }));
    }
    return transfer;
  }, files.map((file) => ({ ...file, base64: Buffer.from(file.bytes).toString('base64') })));
  await target.dispatchEvent('drop', { dataTransfer });
}

async function pasteInto(textarea, { plain, html }) {
  await textarea.evaluate(
    (element, { plain, html }) => {
      const data = new DataTransfer();
      data.setData('text/plain', plain);
      if (html) data.setData('text/html', html);
      element.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    },
    { plain, html },
  );
}

// A toolbar command puts its selection back on the next animation frame; select only after it.
async function selectText(textarea, text) {
  await textarea.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await textarea.evaluate((element, text) => {
    const start = element.value.indexOf(text);
    element.focus();
    element.setSelectionRange(start, start + text.length);
  }, text);
}

// The draft starts afresh (new, empty fields) once the whole save, images and reload included, has finished.
async function waitForEmptyDraft(page) {
  await page.waitForFunction(() => {
    const fields = [...document.querySelectorAll('[data-testid="card-editor-dialog"] textarea')];
    return fields.length > 0 && fields.every((field) => field.value === '');
  });
}

async function drawMask(page, from, to) {
  const canvas = page.locator('[data-slot="mask-canvas"]');
  const box = await canvas.boundingBox();
  await page.mouse.move(box.x + from[0] * box.width, box.y + from[1] * box.height);
  await page.mouse.down();
  await page.mouse.move(box.x + to[0] * box.width, box.y + to[1] * box.height, { steps: 4 });
  await page.mouse.up();
}

test('basic, cloze and image-occlusion notes are created with their images, and a note is edited', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 900 });
    const deckId = await openNewDeck(page, 'Anatomy');
    await page.getByRole('button', { name: 'Create the first card' }).click();
    const dialog = page.getByRole('dialog', { name: 'New card' });
    await dialog.waitFor();

    // Basic: Enter inside a field adds a line; a dropped PDF is ignored, a dropped PNG is kept.
    const question = dialog.getByLabel('Question', { exact: true });
    const answer = dialog.getByLabel('Answer', { exact: true });
    await question.fill('What is the **powerhouse** of the cell?');
    await answer.fill('Mitochondria');
    await answer.press('Enter');
    await eventuallyEqual(() => answer.inputValue(), 'Mitochondria\n');
    await page.evaluate(() => (window.__clipboardScript = false));
    await pasteInto(answer, {
      plain: 'Part Role',
      html: '<table><tr><th>Part</th><th>Role</th></tr><tr><td>Matrix<img src="x" onerror="window.__clipboardScript = true"></td><td>ATP | energy</td></tr></table>',
    });
    await eventuallyEqual(() => answer.inputValue(), 'Mitochondria\n| Part | Role |\n| --- | --- |\n| Matrix | ATP \\| energy |');
    await eventuallyEqual(() => page.evaluate(() => window.__clipboardScript), false);
    const frontZone = dialog.locator('[data-slot="image-drop-zone"]').first();
    await dropFiles(page, frontZone, [
      { name: 'notes.pdf', type: 'application/pdf', bytes: Buffer.from('%PDF-1.4') },
      { name: 'cell.png', type: 'image/png', bytes: solidPng(8, 8) },
    ]);
    await dialog.locator('[data-slot="attached-image"]').first().waitFor();
    await eventuallyEqual(() => dialog.locator('[data-slot="attached-image"]').count(), 1);

    await dialog.getByRole('button', { name: 'Preview' }).click();
    await dialog.getByRole('button', { name: 'Show answer' }).click();
    await dialog.locator('[data-slot="preview-answer"] table').waitFor();
    await dialog.getByRole('button', { name: 'Edit', exact: true }).click();

    await dialog.getByLabel('Answer', { exact: true }).press('Control+Enter');
    await page.getByRole('option', { includeHidden: true }).filter({ hasText: 'What is the powerhouse of the cell?' }).waitFor();
    await waitForEmptyDraft(page);
    await eventuallyEqual(() => dialog.getByLabel('Card type').inputValue(), 'basic');
    const [basic] = await sql(page, "SELECT c.id, c.front, c.back, n.content_json FROM cards c JOIN card_notes n ON n.id = c.note_id WHERE n.type = 'basic'");
    assert.equal(basic.front, 'What is the **powerhouse** of the cell?');
    assert.equal(basic.back, 'Mitochondria\n| Part | Role |\n| --- | --- |\n| Matrix | ATP \\| energy |');
    assert.deepEqual(JSON.parse(basic.content_json), { front: basic.front, back: basic.back });
    const basicMedia = await sql(page, 'SELECT side, relative_path, mime_type, original_name, sort_order FROM card_media WHERE card_id = $1', [basic.id]);
    assert.equal(basicMedia.length, 1);
    assert.deepEqual({ ...basicMedia[0], relative_path: undefined }, {
      side: 'front',
      relative_path: undefined,
      mime_type: 'image/png',
      original_name: 'cell.png',
      sort_order: 0,
    });
    assert.match(basicMedia[0].relative_path, /^media\/[0-9a-f-]{36}\.png$/);
    assert.deepEqual(mediaFiles(host), [basicMedia[0].relative_path.slice('media/'.length)]);

    // Cloze: the question typed before switching stays as the cloze text; the gap command numbers on.
    await dialog.getByLabel('Question', { exact: true }).fill('Paris is the capital of France.');
    await dialog.getByLabel('Card type').selectOption('cloze');
    const clozeText = dialog.getByLabel('Cloze text', { exact: true });
    await eventuallyEqual(() => clozeText.inputValue(), 'Paris is the capital of France.');
    const gapButton = dialog.getByTitle('Turn selected text into a cloze deletion');
    await selectText(clozeText, 'Paris');
    await gapButton.click();
    await selectText(clozeText, 'France');
    await gapButton.click();
    await eventuallyEqual(() => clozeText.inputValue(), '{{c1::Paris}} is the capital of {{c2::France}}.');
    await dialog.getByText('2 study cards will be created.').waitFor();
    await dialog.getByRole('button', { name: 'Preview' }).click();
    await dialog.getByRole('button', { name: 'c2' }).click();
    await dialog.getByText('Cloze 2 of 2').waitFor();
    await dialog.getByRole('button', { name: 'Edit', exact: true }).click();
    await dialog.getByRole('button', { name: 'Create card & continue' }).click();
    await page.getByRole('option', { includeHidden: true }).filter({ hasText: '2 cloze deletions' }).waitFor();
    await waitForEmptyDraft(page);
    const clozeCards = await sql(
      page,
      "SELECT c.template_key, c.front, c.back, n.content_json FROM cards c JOIN card_notes n ON n.id = c.note_id WHERE n.type = 'cloze' ORDER BY c.template_key",
    );
    assert.deepEqual(clozeCards.map((card) => [card.template_key, card.front, card.back]), [
      ['cloze:c1', '`[…]` is the capital of France.', 'Paris is the capital of France.'],
      ['cloze:c2', 'Paris is the capital of `[…]`.', 'Paris is the capital of France.'],
    ]);
    assert.deepEqual(JSON.parse(clozeCards[0].content_json), { text: '{{c1::Paris}} is the capital of {{c2::France}}.' });

    // Image occlusion: a picked image, one mask drawn and named; a click without dragging draws nothing.
    await dialog.getByLabel('Card type').selectOption('image-occlusion');
    await dialog.getByText('0 study cards will be created.').waitFor();
    await dialog.locator('[data-slot="occlusion-image-picker"]').setInputFiles({ name: 'heart.png', mimeType: 'image/png', buffer: solidPng(300, 200) });
    await dialog.locator('[data-slot="mask-canvas"] img').waitFor();
    await drawMask(page, [0.1, 0.2], [0.5, 0.6]);
    await drawMask(page, [0.7, 0.7], [0.7, 0.7]);
    await eventuallyEqual(() => dialog.locator('[data-slot="mask"]').count(), 1);
    await dialog.getByText('1 study card will be created.').waitFor();
    await eventuallyEqual(() => dialog.getByPlaceholder('Answer for this area').inputValue(), 'Area 1');
    await eventuallyEqual(() => page.evaluate(() => document.activeElement?.getAttribute('placeholder')), 'Optional hint');
    await dialog.getByPlaceholder('Answer for this area').fill('Left ventricle');
    // Enter in a one-line field is not a save (a save would empty the draft and fail the steps below).
    await dialog.getByPlaceholder('Answer for this area').press('Enter');
    await dialog.getByPlaceholder('Optional hint').fill('pumps to the body');
    await dialog.getByRole('button', { name: 'Create card & continue' }).click();
    await page.getByRole('option', { includeHidden: true }).filter({ hasText: 'Left ventricle' }).waitFor();
    await dialog.getByText('0 study cards will be created.').waitFor();

    const [occlusion] = await sql(page, "SELECT id, content_json FROM card_notes WHERE type = 'image-occlusion'");
    const content = JSON.parse(occlusion.content_json);
    const [source] = await sql(page, 'SELECT id, role, relative_path, mime_type, original_name FROM note_media WHERE note_id = $1', [occlusion.id]);
    assert.equal(source.role, 'image-occlusion-source');
    assert.equal(source.original_name, 'heart.png');
    assert.equal(content.imageAssetId, source.id);
    assert.equal(content.mode, 'hide-all');
    assert.equal(content.masks.length, 1);
    const [mask] = content.masks;
    assert.deepEqual({ label: mask.label, hint: mask.hint }, { label: 'Left ventricle', hint: 'pumps to the body' });
    assert.ok(Math.abs(mask.x - 0.1) < 0.02 && Math.abs(mask.y - 0.2) < 0.02, JSON.stringify(mask));
    assert.ok(Math.abs(mask.width - 0.4) < 0.02 && Math.abs(mask.height - 0.4) < 0.02, JSON.stringify(mask));
    await eventuallyEqual(() => sql(page, 'SELECT template_key, front, back FROM cards WHERE note_id = $1', [occlusion.id]), [
      { template_key: `mask:${mask.id}`, front: 'Image occlusion 1', back: 'Left ventricle' },
    ]);
    await eventuallyEqual(() => mediaFiles(host).length, 2);
    assert.ok(existsSync(join(host.appData, source.relative_path)));

    await dialog.locator('footer').getByRole('button', { name: 'Done' }).click();
    await dialog.waitFor({ state: 'detached' });
    await eventuallyEqual(() => page.getByTestId('deck-detail-counts').textContent(), '3 learning items · 4 study cards');

    // Editing the basic note: its type is locked, its image removed, its answer changed; the dialog closes.
    await page.getByRole('option').filter({ hasText: 'What is the powerhouse of the cell?' }).click();
    await page.getByTestId('learning-item-view').getByRole('button', { name: 'Edit' }).click();
    const editDialog = page.getByRole('dialog', { name: 'Edit card' });
    await editDialog.waitFor();
    await eventuallyEqual(() => editDialog.getByLabel('Card type').isDisabled(), true);
    await editDialog.getByText('Locked while editing').waitFor();
    await eventuallyEqual(() => editDialog.getByLabel('Question', { exact: true }).inputValue(), 'What is the **powerhouse** of the cell?');
    await editDialog.getByRole('button', { name: 'cell.png' }).click();
    await editDialog.getByLabel('Answer', { exact: true }).fill('The mitochondrion');
    await editDialog.getByRole('button', { name: 'Save changes · Ctrl+Enter' }).click();
    await editDialog.waitFor({ state: 'detached' });
    await eventuallyEqual(() => sql(page, 'SELECT back FROM cards WHERE id = $1', [basic.id]), [{ back: 'The mitochondrion' }]);
    await eventuallyEqual(() => sql(page, 'SELECT COUNT(*) AS n FROM card_media'), [{ n: 0 }]);
    await eventuallyEqual(() => mediaFiles(host), [source.relative_path.slice('media/'.length)]);
    await eventuallyEqual(() => sql(page, 'SELECT COUNT(*) AS n FROM cards WHERE deck_id = $1', [deckId]), [{ n: 4 }]);

    // The image-occlusion note opens on its stored image with its mask; cancelling changes nothing.
    await page.getByRole('option').filter({ hasText: 'Left ventricle' }).click();
    await page.getByTestId('learning-item-view').getByRole('button', { name: 'Edit' }).click();
    await editDialog.locator('[data-slot="mask-canvas"] img').waitFor();
    await eventuallyEqual(() => editDialog.locator('[data-slot="mask"]').count(), 1);
    await eventuallyEqual(() => editDialog.getByPlaceholder('Optional hint').inputValue(), 'pumps to the body');
    await editDialog.locator('footer').getByRole('button', { name: 'Cancel' }).click();
    await editDialog.waitFor({ state: 'detached' });
    await eventuallyEqual(() => sql(page, 'SELECT content_json FROM card_notes WHERE id = $1', [occlusion.id]), [
      { content_json: occlusion.content_json },
    ]);

    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});

test('a refused image and a failed host command are shown in the dialog, which keeps the draft', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 900 });
    const deckId = await openNewDeck(page, 'Physiology');
    await page.getByRole('button', { name: 'Create the first card' }).click();
    const dialog = page.getByRole('dialog', { name: 'New card' });

    // An image over 10 MB is refused when the note is saved; nothing is stored.
    await dialog.getByLabel('Card type').selectOption('image-occlusion');
    await dialog
      .locator('[data-slot="occlusion-image-picker"]')
      .setInputFiles({ name: 'huge.png', mimeType: 'image/png', buffer: solidPng(200, 100, [200, 60, 60], 10 * 1024 * 1024) });
    await dialog.locator('[data-slot="mask-canvas"] img').waitFor();
    await drawMask(page, [0.2, 0.2], [0.6, 0.8]);
    await dialog.getByRole('button', { name: 'Create card & continue' }).click();
    await dialog.getByRole('alert').getByText('The image must not exceed 10 MB.').waitFor();
    await eventuallyEqual(() => dialog.locator('[data-slot="mask"]').count(), 1);
    await eventuallyEqual(() => sql(page, 'SELECT COUNT(*) AS n FROM card_notes'), [{ n: 0 }]);
    assert.deepEqual(mediaFiles(host), []);

    // The host refuses a note for a deck that is gone; its German text is not shown, the dialog's own is.
    await dialog.getByLabel('Card type').selectOption('basic');
    await dialog.getByLabel('Question', { exact: true }).fill('Where is the sinoatrial node?');
    await dialog.getByLabel('Answer', { exact: true }).fill('Right atrium');
    await sql(page, 'DELETE FROM decks WHERE id = $1', [deckId]);
    await dialog.getByLabel('Answer', { exact: true }).press('Control+Enter');
    await dialog.getByRole('alert').getByText('The card could not be saved.').waitFor();
    await eventuallyEqual(() => dialog.getByLabel('Question', { exact: true }).inputValue(), 'Where is the sinoatrial node?');
    await eventuallyEqual(() => dialog.getByRole('button', { name: 'Create card & continue' }).isEnabled(), true);

    // Escape closes the dialog when no save runs.
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });

    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});
