// Creating decks and cards as a new user does: the new deck's group comes into sight, its cover field
// shows its fixed format text, walking the card-type list by keyboard keeps the typed texts, and an added
// multiple-choice answer takes the focus up to the last one.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { eventually, eventuallyEqual, openPage, sql, startHost, useBrowser } from './harness.mjs';
import { shoot } from './screenshots.mjs';
import { afterReload, finishOnboarding } from './settings-steps.mjs';

const browser = useBrowser();
const CREATED = '2025-01-01T08:00:00.000Z';

const activeElement = (page) =>
  page.evaluate(() => ({ tag: document.activeElement?.tagName, label: document.activeElement?.getAttribute('aria-label') ?? null }));

async function createDeck(page, name) {
  await page.locator('main').getByRole('button', { name: 'New deck', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: 'Create a new deck' });
  await dialog.locator('#deck-name').fill(name);
  return dialog;
}

for (const theme of ['dark', 'light']) {
  test(`a new deck's collapsed group comes into sight of a long library, and the cover field keeps its fixed format text (${theme})`, async () => {
    const host = await startHost();
    try {
      const { page, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1280, height: 800 });
      await finishOnboarding(page);
      await sql(page, 'UPDATE app_settings SET theme = $1 WHERE id = 1', [theme]);
      await sql(page, "INSERT INTO subject_areas (id, name, sort_order, created_at) VALUES ('area', 'Languages', 0, $1)", [CREATED]);
      for (let index = 0; index < 12; index += 1) {
        await sql(page, "INSERT INTO decks (id, name, created_at, subject_area_id, sort_order) VALUES ($1, $2, $3, 'area', $4)", [
          `d-${index}`,
          `Language ${index + 1}`,
          CREATED,
          index,
        ]);
      }
      await afterReload(page, page.reload());
      await page.locator('nav button[data-section="decks"]').click();
      const languages = page.getByRole('region', { name: 'Languages', exact: true });
      await languages.getByRole('button', { expanded: false }).click();
      await languages.getByTestId('deck-tile').nth(11).waitFor();

      const dialog = await createDeck(page, 'Zoology');
      await dialog.getByRole('button', { name: 'Create deck' }).click();
      await dialog.waitFor({ state: 'detached' });

      // The new deck's group comes into sight, collapsed like every group; opening it shows the deck.
      const ungrouped = page.getByRole('region', { name: 'No subject area', exact: true });
      const toggle = ungrouped.getByRole('button', { expanded: false });
      await ungrouped.getByText('1 deck · 0 cards').waitFor();
      await eventually(async () => {
        const box = await toggle.boundingBox();
        assert.ok(box.y >= 0 && box.y + box.height <= page.viewportSize().height, `the new deck's group is out of sight: ${JSON.stringify(box)}`);
      });
      assert.equal(await ungrouped.getByTestId('deck-tile').count(), 0);
      await toggle.click();
      const tile = ungrouped.getByTestId('deck-tile').filter({ hasText: 'Zoology' });
      await tile.waitFor();
      await shoot(page, `decks-new-deck-shown-${theme}`);

      // The cover field's format line is the same fixed text in every language.
      await tile.getByRole('button', { name: 'Edit deck' }).click();
      const edit = page.getByRole('dialog', { name: 'Edit deck' });
      await edit.getByText('PNG, JPG oder WebP · max. 10 MB', { exact: true }).waitFor();
      await edit.getByText('Drag an image here or click').waitFor();
      await shoot(page, `decks-edit-deck-cover-${theme}`);
      assert.deepEqual(errors, []);
    } finally {
      await host.stop();
    }
  });
}

test('arrow keys through the card types never put stored content into the text fields, and Ctrl+Enter saves what was typed', async () => {
  const host = await startHost();
  try {
    const { page, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1280, height: 900 });
    await finishOnboarding(page);
    await page.locator('nav button[data-section="decks"]').click();
    const dialog = await createDeck(page, 'Vocabulary');
    await dialog.getByRole('button', { name: 'Create deck' }).click();
    // The new deck's group starts collapsed like every group.
    const ungrouped = page.getByRole('region', { name: 'No subject area', exact: true });
    await ungrouped.getByRole('button', { expanded: false }).click();
    await ungrouped.getByRole('button', { name: 'Open' }).click();
    await page.getByRole('heading', { name: 'Vocabulary' }).waitFor();
    await page.locator('main').getByRole('button', { name: 'New card', exact: true }).click();
    const editor = page.getByRole('dialog', { name: 'New card' });
    await editor.locator('textarea').nth(0).fill('Haus');
    await editor.locator('textarea').nth(1).fill('house');

    const type = editor.getByLabel('Card type');
    for (const expected of ['typed-recall', 'cloze', 'image-occlusion', 'reverse']) {
      // A type's editor may take the focus as it appears; the list is focused again for each step.
      await type.focus();
      await page.keyboard.press('ArrowDown');
      await eventuallyEqual(() => type.inputValue(), expected);
      if (expected === 'image-occlusion') continue;
      const texts = await editor.locator('textarea').evaluateAll((fields) => fields.map((field) => field.value));
      for (const text of texts) assert.doesNotMatch(text, /^\s*\{/, `${expected} shows stored content: ${text}`);
    }
    await eventuallyEqual(() => editor.locator('textarea').evaluateAll((fields) => fields.map((field) => field.value)), ['Haus', 'house']);
    await page.keyboard.press('Control+Enter');
    await eventuallyEqual(
      () => sql(page, 'SELECT cards.front, cards.back, card_notes.type FROM cards JOIN card_notes ON card_notes.id = cards.note_id ORDER BY cards.front'),
      [
        { front: 'Haus', back: 'house', type: 'reverse' },
        { front: 'house', back: 'Haus', type: 'reverse' },
      ],
    );

    // Multiple choice starts with four answers; each added one takes the focus, the eighth as well.
    await type.selectOption('multiple-choice');
    const add = editor.getByRole('button', { name: 'Add answer' });
    for (let number = 5; number <= 8; number += 1) {
      await add.click();
      await eventuallyEqual(() => activeElement(page), { tag: 'INPUT', label: `Answer ${number}` });
    }
    assert.equal(await add.isDisabled(), true);
    await page.keyboard.type('Eighth');
    assert.equal(await editor.getByLabel('Answer 8').inputValue(), 'Eighth');
    assert.deepEqual(errors, []);
  } finally {
    await host.stop();
  }
});
