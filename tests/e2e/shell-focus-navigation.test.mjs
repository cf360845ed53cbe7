// Where a keyboard user goes on: past the onboarding into the section's view, after "Open" into the
// deck's list, after every rating onto the session's next control; and the sidebar's "Decks" leading
// back to the decks page from a deck's detail and after a session.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { eventually, eventuallyEqual, openPage, sql, startHost, useBrowser } from './harness.mjs';

const browser = useBrowser();
const AT = '2025-01-01T00:00:00.000Z';

const focused = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    return {
      tag: element?.tagName ?? null,
      role: element?.getAttribute('role') ?? null,
      text: element?.textContent?.trim().slice(0, 40) ?? null,
      section: element?.getAttribute('data-section') ?? null,
    };
  });

async function seedDeck(page, cards) {
  await sql(page, "INSERT INTO decks (id, name, description, created_at, sort_order) VALUES ('d', 'Biology', '', $1, 0)", [AT]);
  for (let index = 0; index < cards; index += 1) {
    await sql(page, "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ($1, 'd', $2, $3, $4)", [
      `c-${index}`,
      `Question ${index + 1}`,
      `Answer ${index + 1}`,
      AT,
    ]);
  }
}

async function openDeck(page) {
  await page.locator('nav button[data-section="decks"]').click();
  const ungrouped = page.getByRole('region', { name: 'No subject area', exact: true });
  await ungrouped.getByRole('button', { expanded: false }).click();
  await ungrouped.getByRole('button', { name: 'Open' }).click();
  await page.getByRole('heading', { name: 'Biology' }).waitFor();
}

const decksPage = (page) => page.getByRole('heading', { name: 'Decks', level: 1 });

test('the focus goes on where the next step is, and the sidebar leads back to the decks page', async () => {
  const host = await startHost();
  try {
    const { page, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1280, height: 800 });
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
    await page.getByTestId('app-frame').waitFor();
    // Past the onboarding the focus is in the overview, and the next Tab reaches its first control.
    await eventuallyEqual(async () => (await focused(page)).section, 'overview');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => !!document.activeElement?.closest('main')), true);

    await seedDeck(page, 3);
    await openDeck(page);
    await eventuallyEqual(async () => (await focused(page)).role, 'listbox');

    // The sidebar's "Decks" from a deck's detail leads to the decks page.
    await page.locator('nav button[data-section="decks"]').click();
    await decksPage(page).waitFor();

    // After every rating the session's next control has the focus; after the last one the way back.
    await openDeck(page);
    await page.getByRole('button', { name: 'Start studying' }).click();
    for (let card = 0; card < 3; card += 1) {
      await eventuallyEqual(async () => (await focused(page)).text, 'Show answer');
      await page.keyboard.press('Enter');
      await page.locator('[data-rating="3"]').click();
    }
    await eventuallyEqual(async () => (await focused(page)).text, 'Back to deck');

    // And after a session the sidebar's "Decks" leads to the decks page too.
    await page.locator('nav button[data-section="decks"]').click();
    await decksPage(page).waitFor();
    await eventually(async () => assert.equal(await page.getByText('Session complete').count(), 0));
    assert.deepEqual(errors, []);
  } finally {
    await host.stop();
  }
});
