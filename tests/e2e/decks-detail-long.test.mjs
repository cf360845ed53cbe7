// A deck of many learning items draws only the rows near the visible part of its list, and the list
// still behaves as one list of all items: keys reach every item and bring it into view, a search finds
// an item that is not drawn, Enter edits it, and "Select all visible" takes all items, drawn or not.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { eventually, eventuallyEqual, openPage, sql, startHost, useBrowser } from './harness.mjs';

const browser = useBrowser();

const ITEMS = 600;
const title = (n) => `Question ${String(n).padStart(4, '0')}`;

async function insertItems(page) {
  await sql(page, "INSERT INTO decks (id, name, description, created_at, sort_order) VALUES ('d1', 'Long deck', '', '2025-01-01T00:00:00.000Z', 0)");
  const numbers = `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ${ITEMS})`;
  // Item n is made n seconds after the first, so the list (newest first) starts with the last one.
  const moment = "strftime('%Y-%m-%dT%H:%M:%S', 1735776000 + i, 'unixepoch') || '.000Z'";
  const text = "'Question ' || printf('%04d', i)";
  await sql(
    page,
    `${numbers} INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) ` +
      `SELECT 'n' || i, 'd1', 'basic', json_object('front', ${text}, 'back', 'Answer ' || i), ${moment}, ${moment} FROM n`,
  );
  await sql(
    page,
    `${numbers} INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) ` +
      `SELECT 'c' || i, 'd1', ${text}, 'Answer ' || i, ${moment}, 'n' || i, 'basic' FROM n`,
  );
}

const selectedOption = (list) => list.locator('[role="option"][aria-selected="true"]');

// The row is drawn and comes to lie inside the list's visible box (scrolling takes a few frames).
async function assertInView(list, option) {
  const inView = async () => {
    const [outer, inner] = [await list.boundingBox(), await option.boundingBox({ timeout: 1000 }).catch(() => null)];
    return inner !== null && inner.y >= outer.y - 1 && inner.y + inner.height <= outer.y + outer.height + 1;
  };
  await eventually(async () => assert.ok(await inView(), 'the row is drawn and in view'));
}

async function selectedTitleInView(list, expected) {
  const option = selectedOption(list);
  await option.filter({ hasText: expected }).waitFor();
  await assertInView(list, option);
}

test('a long deck draws a window of its rows; keys, search, Enter and select-all cover every item', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 900 });
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
    await page.locator('nav button[data-section="decks"]').waitFor();
    await insertItems(page);

    await page.locator('nav button[data-section="decks"]').click();
    const ungrouped = page.getByRole('region', { name: 'No subject area', exact: true });
    await ungrouped.getByRole('button', { expanded: false }).click();
    await ungrouped.getByRole('button', { name: 'Open' }).click();
    const list = page.getByRole('listbox', { name: 'Learning items of the deck' });
    await selectedTitleInView(list, title(ITEMS - 1));

    await eventually(async () => {
      const drawn = await list.getByRole('option').count();
      assert.ok(drawn > 5 && drawn < 100, `only a window of rows is drawn (${drawn})`);
    });
    await eventuallyEqual(() => list.getByRole('option').first().getAttribute('aria-setsize'), String(ITEMS));
    await page.getByText(`${ITEMS} of ${ITEMS} learning items`).waitFor();

    // Keys move over all items, also to rows that were not drawn, and bring them into view.
    await list.focus();
    const keys = [
      ['End', title(0), ITEMS],
      ['ArrowDown', title(0), ITEMS],
      ['ArrowUp', title(1), ITEMS - 1],
      ['Home', title(ITEMS - 1), 1],
      ['ArrowDown', title(ITEMS - 2), 2],
    ];
    for (const [key, expected, position] of keys) {
      await list.press(key);
      await selectedTitleInView(list, expected);
      await eventuallyEqual(() => selectedOption(list).getAttribute('aria-posinset'), String(position));
      await page.getByText(`${position} of ${ITEMS}`, { exact: true }).waitFor();
    }

    // Scrolled to the end by hand, the last rows are drawn.
    await list.evaluate((element) => (element.scrollTop = element.scrollHeight));
    await assertInView(list, list.getByRole('option').filter({ hasText: title(0) }));

    // A search finds an item far down the list; Enter edits the selected one.
    await page.getByRole('searchbox', { name: 'Search learning items' }).fill(title(123));
    await list.getByRole('option').filter({ hasText: title(123) }).click();
    await page.getByRole('searchbox', { name: 'Search learning items' }).fill('');
    await selectedTitleInView(list, title(123));
    await list.focus();
    await list.press('Enter');
    const editor = page.getByTestId('card-editor-dialog');
    await editor.waitFor();
    await eventuallyEqual(() => editor.locator('textarea').nth(0).inputValue(), title(123));
    await editor.getByRole('button', { name: 'Cancel', exact: true }).last().click();
    await editor.waitFor({ state: 'detached' });

    // "Select all visible" takes every item of the list, not only the drawn rows.
    await page.getByRole('button', { name: 'Select', exact: true }).click();
    await page.getByRole('button', { name: 'Select all visible' }).click();
    await page.getByText(`${ITEMS} learning items selected`).waitFor();
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});
