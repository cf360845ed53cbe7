// Card texts from elsewhere that would overflow the renderers' stacks or keep the parser busy for minutes:
// a deck of them opens, every text shows (plainly where the markdown is beyond the budget), and a card
// that still fails to render shows its own error while the list, the other cards and the frame stay.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { eventually, eventuallyEqual, launchBrowser, openPage, sql, startHost, useBrowser } from './harness.mjs';

const browser = useBrowser();
const AT = '2025-01-03T00:00:00.000Z';
const lines = (count, line) => Array.from({ length: count }, (_, index) => line(index)).join('\n');

const HOSTILE = [
  ['quotes', `${'>'.repeat(3000)} three thousand quotes`],
  ['stars', `stars ${'*'.repeat(20_000)}`],
  ['list', lines(2000, (index) => `${'  '.repeat(index)}- level ${index}`)],
  ['brackets', `brackets ${'['.repeat(20_000)}`],
];

async function seedDeck(page, cards) {
  await sql(page, "INSERT INTO decks (id, name, description, created_at, sort_order) VALUES ('d1', 'From elsewhere', '', $1, 0)", [AT]);
  for (const [index, [id, back]] of cards.entries()) {
    const front = `Question ${id}`;
    const at = `2025-01-0${index + 1}T00:00:00.000Z`;
    await sql(page, "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ($1, 'd1', 'basic', $2, $3, $3)", [
      `n-${id}`,
      JSON.stringify({ front, back }),
      at,
    ]);
    await sql(page, "INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES ($1, 'd1', $2, $3, $4, $5, 'basic')", [
      `c-${id}`,
      front,
      back,
      at,
      `n-${id}`,
    ]);
  }
}

async function openDeck(page) {
  await page.locator('nav button[data-section="decks"]').click();
  const ungrouped = page.getByRole('region', { name: 'No subject area', exact: true });
  await ungrouped.getByRole('button', { expanded: false }).click();
  await ungrouped.getByRole('button', { name: 'Open' }).click();
  await page.getByRole('heading', { name: 'From elsewhere' }).waitFor();
}

const view = (page) => page.getByTestId('learning-item-view');
const items = (page) => page.getByRole('listbox', { name: 'Learning items of the deck' }).getByRole('option');
const selectItem = (page, id) => items(page).filter({ hasText: `Question ${id}` }).click();

test('a deck of pathological card texts opens, every text shows as plain text, and a study session walks through them', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 900 });
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
    await page.locator('nav button[data-section="decks"]').waitFor();
    await seedDeck(page, [...HOSTILE, ['plain', 'An **ordinary** answer']]);
    await page.reload();
    await openDeck(page);
    await eventuallyEqual(() => items(page).count(), HOSTILE.length + 1);

    for (const [id, back] of HOSTILE) {
      await selectItem(page, id);
      await view(page).getByText(`Question ${id}`).first().waitFor();
      const plain = view(page).locator('[data-slot="plain-text"]');
      await eventuallyEqual(() => plain.count(), 1);
      assert.equal(await plain.textContent(), back, id);
    }
    await selectItem(page, 'plain');
    await view(page).locator('strong', { hasText: 'ordinary' }).waitFor();

    await page.getByRole('button', { name: 'Start studying' }).click();
    for (let shown = 0; shown <= HOSTILE.length; shown += 1) {
      await page.getByRole('button', { name: 'Show answer' }).click();
      await page.getByRole('button', { name: /^Good/ }).click();
    }
    await page.getByTestId('app-frame').waitFor();
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});

test('a card that fails to render shows its own error; the list, the other cards and the frame stay', async () => {
  // A stack small enough that a text within the budget overflows it while the rest of the page fits: the
  // failure a text deeper than the budget would cause on any stack.
  const small = await launchBrowser(['--js-flags=--stack-size=90']);
  const host = await startHost();
  try {
    const { page, context } = await openPage(small, host, { locale: 'en-US', width: 1440, height: 900 });
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
    await page.locator('nav button[data-section="decks"]').waitFor();
    const deep = `${'*a _'.repeat(95)}x${'_ a*'.repeat(95)}`;
    await seedDeck(page, [
      ['deep', deep],
      ['plain', 'An **ordinary** answer'],
    ]);
    await page.reload();
    await openDeck(page);

    await selectItem(page, 'deep');
    const failed = view(page).locator('[data-slot="card-render-error"]');
    await failed.getByText('This card cannot be shown.').waitFor();
    await eventually(async () => assert.match(await failed.textContent(), /call stack/i));
    await view(page).getByText('Question deep').first().waitFor();
    await eventuallyEqual(() => items(page).count(), 2);

    await selectItem(page, 'plain');
    await view(page).locator('strong', { hasText: 'ordinary' }).waitFor();
    assert.equal(await view(page).locator('[data-slot="card-render-error"]').count(), 0);
    await page.locator('nav button[data-section="overview"]').click();
    await page.getByTestId('today-summary').waitFor();
    await context.close();
  } finally {
    await host.stop();
    await small.close();
  }
});
