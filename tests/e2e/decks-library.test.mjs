// The decks page: subject areas and decks created through the dialogs, drag-and-drop ordering stored
// in the database, a failed store put back, a cover image, and deleting a deck.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { eventually, eventuallyEqual, openPage, sql, startHost, useBrowser } from './harness.mjs';
import { solidPng } from './png.mjs';

const browser = useBrowser();

async function openDecks(page) {
  await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
  await page.locator('nav button[data-section="decks"]').click();
  await page.getByRole('heading', { name: 'Decks', level: 1 }).waitFor();
}

const group = (page, name) => page.getByRole('region', { name, exact: true });
const tileNames = (scope) => scope.getByTestId('deck-tile').locator('h3').allTextContents();

async function expand(page, name) {
  await group(page, name).waitFor();
  const toggle = group(page, name).getByRole('button', { expanded: false });
  if ((await toggle.count()) > 0) await toggle.first().click();
}

async function createDeck(page, name, area, description = '') {
  await page.locator('main').getByRole('button', { name: 'New deck', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: 'Create a new deck' });
  await dialog.locator('#deck-name').fill(name);
  await dialog.locator('#deck-subject-area').selectOption({ label: area });
  await dialog.locator('#deck-description').fill(description);
  await dialog.getByRole('button', { name: 'Create deck' }).click();
  await dialog.waitFor({ state: 'detached' });
}

async function dragDeck(page, deckName, target, position) {
  const tile = page.getByTestId('deck-tile').filter({ has: page.getByRole('heading', { name: deckName }) });
  const box = await target.boundingBox();
  await tile.getByTestId('deck-drag-handle').dragTo(target, {
    targetPosition: { x: box.width / 2, y: position === 'before' ? 4 : box.height - 4 },
  });
}

const deckRows = (page) =>
  sql(page, 'SELECT name, subject_area_id IS NULL AS ungrouped, sort_order FROM decks ORDER BY subject_area_id, sort_order');

test('areas and decks made in the dialogs, ordered by drag and drop, stored, restored on a failed store, edited with a cover and deleted', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 900 });
    await openDecks(page);
    await page.getByText('No decks yet. Create your first deck to start studying.').waitFor();

    await page.locator('main').getByRole('button', { name: 'New subject area', exact: true }).click();
    const areaDialog = page.getByRole('dialog', { name: 'New subject area' });
    const areaName = areaDialog.locator('#subject-area-name');
    await eventuallyEqual(() => areaName.evaluate((field) => field === document.activeElement), true);
    await areaName.fill('   ');
    await eventuallyEqual(() => areaDialog.getByRole('button', { name: 'Save' }).isDisabled(), true);
    await areaName.fill('Languages');
    await areaDialog.getByRole('button', { name: 'Save' }).click();
    await areaDialog.waitFor({ state: 'detached' });

    await createDeck(page, 'Spanish', 'Languages', 'Basic vocabulary');
    await createDeck(page, 'French', 'Languages');
    await createDeck(page, 'Loose', 'No subject area');
    await eventuallyEqual(() => deckRows(page), [
      { name: 'Loose', ungrouped: 1, sort_order: 0 },
      { name: 'Spanish', ungrouped: 0, sort_order: 0 },
      { name: 'French', ungrouped: 0, sort_order: 1 },
    ]);

    // Every group starts collapsed, the groups of the decks just created too.
    await group(page, 'No subject area').getByText('1 deck · 0 cards').waitFor();
    for (const name of ['Languages', 'No subject area']) {
      assert.equal(await group(page, name).getByRole('button', { expanded: true }).count(), 0);
      assert.equal(await group(page, name).getByTestId('deck-tile').count(), 0);
    }
    await expand(page, 'Languages');
    await eventuallyEqual(() => tileNames(group(page, 'Languages')), ['Spanish', 'French']);

    // French before Spanish, then check the stored numbers after a reload.
    const spanishTile = page.getByTestId('deck-tile').filter({ has: page.getByRole('heading', { name: 'Spanish' }) });
    await dragDeck(page, 'French', spanishTile, 'before');
    await eventuallyEqual(() => tileNames(group(page, 'Languages')), ['French', 'Spanish']);
    await page.reload();
    await page.locator('nav button[data-section="decks"]').click();
    await expand(page, 'Languages');
    await eventuallyEqual(() => tileNames(group(page, 'Languages')), ['French', 'Spanish']);
    await eventuallyEqual(() => deckRows(page), [
      { name: 'Loose', ungrouped: 1, sort_order: 0 },
      { name: 'French', ungrouped: 0, sort_order: 0 },
      { name: 'Spanish', ungrouped: 0, sort_order: 1 },
    ]);

    // A store that fails puts the shown order back and says so.
    await sql(page, "CREATE TRIGGER refuse_order BEFORE UPDATE OF sort_order ON decks BEGIN SELECT RAISE(ABORT, 'refused'); END");
    await dragDeck(page, 'Spanish', page.getByTestId('deck-tile').filter({ hasText: 'French' }), 'before');
    await page.getByText('The order of the decks could not be saved.').waitFor();
    await eventuallyEqual(() => tileNames(group(page, 'Languages')), ['French', 'Spanish']);
    await sql(page, 'DROP TRIGGER refuse_order');

    // Dropped on the collapsed ungrouped group: appended there.
    const ungrouped = group(page, 'No subject area');
    await dragDeck(page, 'Spanish', ungrouped.locator('header'), 'before');
    await page.getByText('The order of the decks could not be saved.').waitFor({ state: 'detached' });
    await eventuallyEqual(() => deckRows(page), [
      { name: 'Loose', ungrouped: 1, sort_order: 0 },
      { name: 'Spanish', ungrouped: 1, sort_order: 1 },
      { name: 'French', ungrouped: 0, sort_order: 0 },
    ]);

    // While searching nothing can be dragged.
    await page.getByPlaceholder('Search decks and subject areas...').fill('fren');
    await page.getByText('Reordering is disabled while searching.').waitFor();
    await eventuallyEqual(() => tileNames(page.locator('main')), ['French']);
    await eventuallyEqual(() => page.getByTestId('deck-drag-handle').getAttribute('draggable'), 'false');
    await page.getByPlaceholder('Search decks and subject areas...').fill('');

    // Edit: rename, move back into the area, add a cover.
    await expand(page, 'No subject area');
    await page.getByTestId('deck-tile').filter({ hasText: 'Spanish' }).getByRole('button', { name: 'Edit deck' }).click();
    const editDialog = page.getByRole('dialog', { name: 'Edit deck' });
    await eventuallyEqual(() => editDialog.locator('#deck-name').inputValue(), 'Spanish');
    await editDialog.getByTestId('deck-cover-input').setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('x') });
    await editDialog.getByText('Only PNG, JPEG and WebP are supported.').waitFor();
    await editDialog.getByTestId('deck-cover-input').setInputFiles({ name: 'cover.png', mimeType: 'image/png', buffer: solidPng(1, 1) });
    await editDialog.getByRole('img', { name: 'Preview of the new cover' }).waitFor();
    await editDialog.locator('#deck-name').fill('Español');
    await editDialog.locator('#deck-subject-area').selectOption({ label: 'Languages' });
    await editDialog.locator('#deck-name').press('Control+Enter');
    await editDialog.waitFor({ state: 'detached' });
    const edited = await eventually(async () => {
      const [row] = await sql(page, "SELECT cover_path, cover_original_name, sort_order FROM decks WHERE name = 'Español'");
      assert.match(row.cover_path, /^deck-covers\/[0-9a-f-]{36}\.png$/);
      assert.deepEqual([row.cover_original_name, row.sort_order], ['cover.png', 1]);
      return row;
    });
    assert.equal(existsSync(join(host.appData, edited.cover_path)), true);
    await group(page, 'Languages').getByRole('img', { name: 'Español' }).waitFor();

    // Deleting the deck asks first, then removes its row and its cover file.
    page.once('dialog', (dialog) => {
      assert.equal(dialog.message(), 'Delete the deck “Español” with all of its cards and learning progress?');
      void dialog.accept();
    });
    await page.getByTestId('deck-tile').filter({ hasText: 'Español' }).getByRole('button', { name: 'Delete deck' }).click();
    await page.getByTestId('deck-tile').filter({ hasText: 'Español' }).waitFor({ state: 'detached' });
    await eventuallyEqual(() => sql(page, 'SELECT name FROM decks ORDER BY name'), [{ name: 'French' }, { name: 'Loose' }]);
    // The cover file goes after the rows.
    await eventuallyEqual(() => existsSync(join(host.appData, edited.cover_path)), false);

    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});

test('deleting a subject area keeps its decks ungrouped, or deletes them behind a second confirmation', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 900 });
    await openDecks(page);
    for (const name of ['Keep', 'Purge']) {
      await page.locator('main').getByRole('button', { name: 'New subject area', exact: true }).click();
      await page.locator('#subject-area-name').fill(name);
      await page.getByRole('dialog').getByRole('button', { name: 'Save' }).click();
      await page.getByRole('dialog').waitFor({ state: 'detached' });
    }
    await createDeck(page, 'Kept deck', 'Keep');
    await createDeck(page, 'Gone one', 'Purge');
    await createDeck(page, 'Gone two', 'Purge');
    const [gone] = await sql(page, "SELECT id FROM decks WHERE name = 'Gone one'");
    await sql(page, "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ('card', $1, 'q', 'a', 'x')", [gone.id]);
    await page.reload();
    await page.locator('nav button[data-section="decks"]').click();

    await group(page, 'Keep').getByRole('button', { name: 'Delete subject area' }).click();
    const keepDialog = page.getByRole('dialog', { name: 'Delete subject area' });
    await keepDialog.getByText('“Keep” contains 1 deck and 0 cards.').waitFor();
    await keepDialog.getByRole('button', { name: 'Delete subject area only' }).click();
    await keepDialog.waitFor({ state: 'detached' });
    await eventuallyEqual(() => sql(page, "SELECT subject_area_id FROM decks WHERE name = 'Kept deck'"), [{ subject_area_id: null }]);

    await group(page, 'Purge').getByRole('button', { name: 'Delete subject area' }).click();
    await page.getByRole('dialog').getByText('“Purge” contains 2 decks and 1 card.').waitFor();
    await page.getByRole('dialog').getByRole('button', { name: 'Delete with contents' }).click();
    const danger = page.getByRole('dialog', { name: 'Really delete everything?' });
    await danger.getByText('You are about to permanently delete 2 decks and 1 card from “Purge”.').waitFor();
    await danger.getByRole('button', { name: 'Delete permanently' }).click();
    await danger.waitFor({ state: 'detached' });

    await eventuallyEqual(() => sql(page, 'SELECT name FROM decks'), [{ name: 'Kept deck' }]);
    await eventuallyEqual(() => sql(page, 'SELECT COUNT(*) AS n FROM subject_areas'), [{ n: 0 }]);
    await eventuallyEqual(() => sql(page, 'SELECT COUNT(*) AS n FROM cards'), [{ n: 0 }]);
    await eventuallyEqual(() => page.getByRole('region').count(), 1);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});
