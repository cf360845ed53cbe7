// Enter on the deck's learning-item list opens the card editor, and that same keystroke is not
// taken by the editor as "save": the editor stays open and the note is not rewritten.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { eventuallyEqual, openPage, sql, startHost, useBrowser } from './harness.mjs';

const browser = useBrowser();

const STORED_AT = '2025-01-03T00:00:00.000Z';

test('Enter on the focused item list opens the editor, which stays open and writes nothing', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 900 });
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
    await page.locator('nav button[data-section="decks"]').waitFor();
    await sql(page, "INSERT INTO decks (id, name, description, created_at, sort_order) VALUES ('d1', 'Biology', '', $1, 0)", [STORED_AT]);
    await sql(page, "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ('n1', 'd1', 'basic', $1, $2, $2)", [
      JSON.stringify({ front: 'What is ATP?', back: 'The energy currency' }),
      STORED_AT,
    ]);
    await sql(page, "INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES ('c1', 'd1', 'What is ATP?', 'The energy currency', $1, 'n1', 'basic')", [
      STORED_AT,
    ]);
    const commands = [];
    page.on('request', (request) => {
      const match = /\/__ipc\/(.+)$/.exec(new URL(request.url()).pathname);
      if (match) commands.push(decodeURIComponent(match[1]));
    });

    await page.locator('nav button[data-section="decks"]').click();
    const ungrouped = page.getByRole('region', { name: 'No subject area', exact: true });
    await ungrouped.getByRole('button', { expanded: false }).click();
    await ungrouped.getByRole('button', { name: 'Open' }).click();
    const list = page.getByRole('listbox', { name: 'Learning items of the deck' });
    await list.getByRole('option', { name: /What is ATP\?/ }).waitFor();

    for (let attempt = 0; attempt < 2; attempt += 1) {
      await list.focus();
      await list.press('Enter');
      const editor = page.getByTestId('card-editor-dialog');
      await editor.waitFor();
      await eventuallyEqual(() => editor.locator('textarea').nth(0).inputValue(), 'What is ATP?');
      // A save started by the keystroke would keep Cancel disabled and then close the dialog.
      await editor.getByRole('button', { name: 'Cancel', exact: true }).last().click();
      await editor.waitFor({ state: 'detached' });
    }

    await eventuallyEqual(() => sql(page, 'SELECT updated_at FROM card_notes'), [{ updated_at: STORED_AT }]);
    assert.equal(commands.filter((name) => name.startsWith('update_')).length, 0);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});
