// The deck detail view: learning items grouped from a deck's cards, searched and walked by keyboard,
// a study session opened and left, items deleted one by one and as a selection, and a first card created.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { eventually, eventuallyEqual, openPage, sql, startHost, useBrowser } from './harness.mjs';

const browser = useBrowser();

async function seedCards(page, deckId) {
  const note = (id, type, content, at) =>
    sql(page, 'INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $5)', [
      id,
      deckId,
      type,
      JSON.stringify(content),
      at,
    ]);
  const card = (id, noteId, key, front, back, at) =>
    sql(page, 'INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES ($1, $2, $3, $4, $5, $6, $7)', [
      id,
      deckId,
      front,
      back,
      at,
      noteId,
      key,
    ]);
  await note('n-basic', 'basic', { front: 'What is **ATP**?', back: 'The energy currency' }, '2025-01-03T00:00:00.000Z');
  await card('c-basic', 'n-basic', 'basic', 'What is **ATP**?', 'The energy currency', '2025-01-03T00:00:00.000Z');
  await note('n-cloze', 'cloze', { text: '{{c1::Mitochondria}} make {{c2::ATP::molecule}}' }, '2025-01-02T00:00:00.000Z');
  await card('c-cloze-2', 'n-cloze', 'cloze:c2', 'Mitochondria make `[molecule]`', 'Mitochondria make ATP', '2025-01-02T00:00:00.000Z');
  await card('c-cloze-1', 'n-cloze', 'cloze:c1', '`[…]` make ATP', 'Mitochondria make ATP', '2025-01-02T00:00:00.000Z');
  await card('c-plain', null, 'basic', 'Plain question', 'Plain answer', '2025-01-01T00:00:00.000Z');
}

const rowTitles = (page) => page.getByRole('option').locator('span.block.truncate.font-medium').allTextContents();
const selectedTitle = (page) => page.locator('[role="option"][aria-selected="true"] span.block.truncate.font-medium').textContent();

test('a deck opens on its learning items; search, keys, study, deleting one item or a selection, and a first card made in the editor work', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 900 });
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
    await page.locator('nav button[data-section="decks"]').click();
    await page.locator('main').getByRole('button', { name: 'New deck', exact: true }).click();
    await page.locator('#deck-name').fill('Biology');
    await page.locator('#deck-description').fill('Cells and energy');
    await page.getByRole('button', { name: 'Create deck' }).click();
    const [{ id: deckId }] = await eventually(async () => {
      const decks = await sql(page, 'SELECT id FROM decks');
      assert.equal(decks.length, 1);
      return decks;
    });
    await seedCards(page, deckId);

    // The new deck's card count comes with the next load of the library.
    await page.reload();
    await page.locator('nav button[data-section="decks"]').click();
    const ungrouped = page.getByRole('region', { name: 'No subject area', exact: true });
    await ungrouped.getByRole('button', { expanded: false }).click();
    await ungrouped.getByTestId('deck-tile').getByText('4 cards').waitFor();
    await ungrouped.getByRole('button', { name: 'Open' }).click();

    await page.getByRole('heading', { name: 'Biology' }).waitFor();
    await eventuallyEqual(() => page.getByTestId('deck-detail-counts').textContent(), '3 learning items · 4 study cards');
    await page.getByRole('listbox', { name: 'Learning items of the deck' }).waitFor();
    await eventuallyEqual(() => rowTitles(page), ['What is ATP?', 'Mitochondria make ATP', 'Plain question']);
    await eventuallyEqual(() => page.getByRole('option').getByText('2 cloze deletions').count(), 1);
    await eventuallyEqual(() => selectedTitle(page), 'What is ATP?');
    await page.getByTestId('learning-item-view').getByText('The energy currency').waitFor();

    // Keys walk the list; the cloze view offers its gaps in number order.
    const list = page.getByRole('listbox');
    await list.focus();
    await list.press('ArrowDown');
    await eventuallyEqual(() => selectedTitle(page), 'Mitochondria make ATP');
    const view = page.getByTestId('learning-item-view');
    await eventuallyEqual(() => view.getByRole('button', { name: /^c\d$/ }).allTextContents(), ['c1', 'c2']);
    await view.getByRole('button', { name: 'c2' }).click();
    await view.getByText('Solution').waitFor();
    await eventuallyEqual(() => view.getByText('2 of 3').count(), 1);
    await list.press('End');
    await eventuallyEqual(() => selectedTitle(page), 'Plain question');
    await list.press('ArrowDown');
    await eventuallyEqual(() => selectedTitle(page), 'Plain question');
    await list.press('Home');
    await eventuallyEqual(() => selectedTitle(page), 'What is ATP?');

    // A search that matches only a card's back keeps its item.
    await page.getByPlaceholder('Search learning items...').fill('currency');
    await eventuallyEqual(() => rowTitles(page), ['What is ATP?']);
    await page.getByText('1 of 3 learning items').waitFor();
    await page.getByPlaceholder('Search learning items...').fill('');

    // Studying replaces the view until the session is left.
    await page.getByRole('button', { name: 'Start studying' }).click();
    await page.getByRole('button', { name: 'End session' }).click();
    await page.getByRole('heading', { name: 'Biology' }).waitFor();

    // Two items selected and deleted in one go, after one confirmation with their number.
    await page.getByRole('button', { name: 'Select', exact: true }).click();
    await page.getByRole('option').filter({ hasText: 'Mitochondria make ATP' }).click();
    await page.getByRole('option').filter({ hasText: 'Plain question' }).click();
    await page.getByText('2 learning items selected').waitFor();
    page.once('dialog', (dialog) => {
      assert.equal(dialog.message(), 'Delete 2 learning items and all of their study cards?');
      void dialog.accept();
    });
    await page.getByRole('button', { name: 'Delete selection' }).click();
    await page.getByRole('button', { name: 'Select', exact: true }).waitFor();
    await eventuallyEqual(() => rowTitles(page), ['What is ATP?']);
    await eventuallyEqual(() => sql(page, 'SELECT id FROM cards'), [{ id: 'c-basic' }]);
    await eventuallyEqual(() => sql(page, 'SELECT id FROM card_notes'), [{ id: 'n-basic' }]);

    // The last item from its view; the deck is then empty and cannot be studied.
    page.once('dialog', (dialog) => {
      assert.equal(dialog.message(), 'Delete this learning item and all of its study cards?');
      void dialog.accept();
    });
    await page.getByTestId('learning-item-view').getByRole('button', { name: 'Delete' }).click();
    await page.getByText('This deck has no cards yet.').waitFor();
    await eventuallyEqual(() => page.getByRole('button', { name: 'Start studying' }).isDisabled(), true);
    await eventuallyEqual(() => page.getByTestId('deck-detail-counts').textContent(), '0 learning items · 0 study cards');
    await eventuallyEqual(() => sql(page, 'SELECT COUNT(*) AS n FROM card_notes'), [{ n: 0 }]);

    // The first card through the editor: it is stored, listed and selected, and the editor stays open.
    await page.getByRole('button', { name: 'Create the first card' }).click();
    const editor = page.getByTestId('card-editor-dialog');
    await editor.locator('textarea').nth(0).fill('What is H2O?');
    await editor.locator('textarea').nth(1).fill('Water');
    await editor.getByRole('button', { name: 'Create card & continue' }).click();
    await page.locator('[role="option"][aria-selected="true"]').filter({ hasText: 'What is H2O?' }).waitFor();
    await eventuallyEqual(() => editor.isVisible(), true);
    await editor.getByRole('button', { name: 'Done' }).last().click();
    await editor.waitFor({ state: 'detached' });
    await eventuallyEqual(() => sql(page, 'SELECT front, back FROM cards'), [{ front: 'What is H2O?', back: 'Water' }]);
    await eventuallyEqual(() => page.getByTestId('deck-detail-counts').textContent(), '1 learning item · 1 study card');

    await page.getByRole('button', { name: 'Back to decks' }).click();
    const library = page.getByRole('region', { name: 'No subject area', exact: true });
    await library.getByRole('button', { expanded: false }).click();
    await library.getByTestId('deck-tile').getByText('1 card', { exact: true }).waitFor();

    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});
