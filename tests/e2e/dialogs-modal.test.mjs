// Every modal dialog keeps the keyboard inside while it is open, hides and shields the page behind it,
// and gives the focus back to the control that opened it; the import and export dialog brings its
// news into view.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { DECK, seedCollection } from './collection-seed.mjs';
import { eventuallyEqual, openPage, sql, startHost, useBrowser } from './harness.mjs';

const browser = useBrowser();

const isFocused = (locator) => locator.evaluate((element) => element === document.activeElement);
const holdsFocus = (locator) => locator.evaluate((element) => element.contains(document.activeElement));

/**
 * Thirty Tabs forwards and thirty backwards, far past the dialog's controls, read at once after each
 * press (a quick typist does not wait for a frame): the focus never leaves the dialog.
 */
async function assertFocusTrapped(page, dialog) {
  for (const key of ['Tab', 'Shift+Tab']) {
    for (let step = 0; step < 30; step += 1) {
      await page.keyboard.press(key);
      const where = await page.evaluate(() => {
        const element = document.activeElement;
        return `${element.tagName} ${(element.getAttribute('aria-label') ?? element.textContent ?? '').trim().slice(0, 30)}`;
      });
      assert.equal(await holdsFocus(dialog), true, `focus left the dialog after ${step + 1} × ${key}, on ${where}`);
    }
  }
}

/** The page behind is hidden from assistive technology and a click on one of its controls lands on the backdrop. */
async function assertBackgroundShielded(page, dialog, behind) {
  await eventuallyEqual(() => behind.evaluate((element) => element.closest('[aria-hidden="true"]') !== null), true);
  const box = await behind.boundingBox();
  const hit = await page.evaluate(
    ({ x, y }) => {
      const element = document.elementFromPoint(x, y);
      return { inPage: document.getElementById('root').contains(element) };
    },
    { x: box.x + box.width / 2, y: box.y + box.height / 2 },
  );
  assert.equal(hit.inPage, false);
  await eventuallyEqual(() => dialog.isVisible(), true);
}

async function openDecksPage(page) {
  await page.locator('nav button[data-section="decks"]').click();
  await page.getByRole('heading', { name: 'Decks', level: 1 }).waitFor();
}

test('each dialog of the decks page and the card editor keeps the focus inside, shields the page and returns the focus to its opener', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 900 });
    await page.getByTestId('onboarding').waitFor();
    await seedCollection(page, host);
    await sql(page, "INSERT INTO subject_areas (id, name, sort_order, created_at) VALUES ('area-bio', 'Biology', 0, '2026-02-01T08:00:00.000Z')");
    await sql(page, "UPDATE decks SET subject_area_id = 'area-bio' WHERE id = $1", [DECK.id]);
    await page.reload();
    await page.getByTestId('app-frame').waitFor();
    await openDecksPage(page);
    const main = page.locator('main');

    // New deck, opened from the keyboard: the name field has the focus, Escape closes.
    const newDeck = main.getByRole('button', { name: 'New deck', exact: true, includeHidden: true });
    await newDeck.focus();
    await page.keyboard.press('Enter');
    const create = page.getByRole('dialog', { name: 'Create a new deck' });
    await create.waitFor();
    await eventuallyEqual(() => isFocused(create.locator('#deck-name')), true);
    await assertFocusTrapped(page, create);
    await assertBackgroundShielded(page, create, newDeck);
    await page.keyboard.press('Escape');
    await create.waitFor({ state: 'detached' });
    await eventuallyEqual(() => isFocused(newDeck), true);

    // New subject area, opened and cancelled with the mouse.
    const newArea = main.getByRole('button', { name: 'New subject area', exact: true, includeHidden: true });
    await newArea.click();
    const area = page.getByRole('dialog', { name: 'New subject area' });
    await eventuallyEqual(() => isFocused(area.locator('#subject-area-name')), true);
    await assertFocusTrapped(page, area);
    await area.locator('footer').getByRole('button', { name: 'Cancel' }).click();
    await area.waitFor({ state: 'detached' });
    await eventuallyEqual(() => isFocused(newArea), true);

    // Edit deck.
    // The openers stay findable while a dialog hides them from assistive technology.
    const group = page.getByRole('region', { name: 'Biology', exact: true, includeHidden: true });
    await group.getByRole('button', { expanded: false }).click();
    const editDeck = group.getByRole('button', { name: 'Edit deck', includeHidden: true });
    await editDeck.click();
    const edit = page.getByRole('dialog', { name: 'Edit deck' });
    await eventuallyEqual(() => isFocused(edit.locator('#deck-name')), true);
    await assertFocusTrapped(page, edit);
    await assertBackgroundShielded(page, edit, editDeck);
    await page.keyboard.press('Escape');
    await edit.waitFor({ state: 'detached' });
    await eventuallyEqual(() => isFocused(editDeck), true);

    // Delete subject area: each step starts on its safe button; the dialog stays one dialog.
    const deleteArea = group.getByRole('button', { name: 'Delete subject area', includeHidden: true });
    await deleteArea.click();
    const first = page.getByRole('dialog', { name: 'Delete subject area' });
    await first.waitFor();
    await assertFocusTrapped(page, first);
    await first.getByRole('button', { name: 'Delete with contents' }).click();
    const danger = page.getByRole('dialog', { name: 'Really delete everything?' });
    await danger.waitFor();
    await eventuallyEqual(() => isFocused(danger.getByRole('button', { name: 'Back' })), true);
    await assertFocusTrapped(page, danger);
    await page.keyboard.press('Enter');
    await first.waitFor();
    await eventuallyEqual(() => isFocused(first.locator('footer').getByRole('button', { name: 'Cancel' })), true);
    await page.keyboard.press('Escape');
    await first.waitFor({ state: 'detached' });
    await eventuallyEqual(() => isFocused(deleteArea), true);
    await eventuallyEqual(() => sql(page, 'SELECT COUNT(*) AS n FROM subject_areas'), [{ n: 1 }]);

    // The card editor: its first field has the focus; Escape closes it and the opener has the focus again.
    await group.getByRole('button', { name: 'Open' }).click();
    const newCard = main.getByRole('button', { name: 'New card', exact: true, includeHidden: true });
    await newCard.click();
    const editor = page.getByRole('dialog', { name: 'New card' });
    await editor.waitFor();
    await eventuallyEqual(() => isFocused(editor.getByLabel('Question', { exact: true })), true);
    await assertFocusTrapped(page, editor);
    await assertBackgroundShielded(page, editor, newCard);
    await page.keyboard.press('Escape');
    await editor.waitFor({ state: 'detached' });
    await eventuallyEqual(() => isFocused(newCard), true);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});

/** Whether the element lies wholly inside the visible part of the dialog's scrolling body. */
const shownInBody = (locator) =>
  locator.evaluate((element) => {
    let body = element.parentElement;
    while (body && getComputedStyle(body).overflowY !== 'auto') body = body.parentElement;
    const outer = body.getBoundingClientRect();
    const inner = element.getBoundingClientRect();
    return inner.top >= outer.top - 1 && inner.bottom <= outer.bottom + 1;
  });

test('the import and export dialog keeps the focus, scrolls its success message and the restore confirmation into view, and gives the focus back', async () => {
  const host = await startHost();
  try {
    // A low window, so the dialog's body scrolls.
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1280, height: 620 });
    await page.getByTestId('onboarding').waitFor();
    await seedCollection(page, host);
    await page.reload();
    await page.locator('nav button[data-section="settings"]').click();
    await page.getByTestId('settings-footer').waitFor();

    const openExport = page.getByRole('button', { name: 'Open export', includeHidden: true });
    await openExport.click();
    const dialog = page.getByTestId('import-export-dialog');
    await dialog.waitFor();
    await assertFocusTrapped(page, dialog);
    await assertBackgroundShielded(page, dialog, openExport);

    const archive = join(host.folders.home, 'cells.tavori');
    await host.scriptDialogs({ save: [archive] });
    await dialog.getByText('TAVORI Zirer backup', { exact: true }).click();
    await dialog.getByRole('button', { name: 'Export', exact: true }).click();
    const success = dialog.getByTestId('import-export-success');
    await success.getByText('TAVORI Zirer backup saved.').waitFor();
    await eventuallyEqual(() => shownInBody(success), true);

    await host.scriptDialogs({ open: [archive] });
    await dialog.getByRole('button', { name: 'Choose backup' }).click();
    await dialog.getByTestId('restore-preview').waitFor();
    await dialog.getByRole('button', { name: 'Restore', exact: true }).click();
    const confirmation = dialog.getByTestId('restore-confirmation');
    await confirmation.waitFor();
    await eventuallyEqual(() => shownInBody(confirmation), true);
    await confirmation.getByRole('button', { name: 'Cancel' }).click();

    await dialog.getByRole('button', { name: 'Close' }).last().click();
    await dialog.waitFor({ state: 'detached' });
    await eventuallyEqual(() => isFocused(openExport), true);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});
