// A subject area whose deletion with contents fails: the message shows in the dialog, which stays
// open above the page, and not in the page's own error box under the backdrop.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { eventually, eventuallyEqual, openPage, sql, startHost, useBrowser } from './harness.mjs';

const browser = useBrowser();

const AT = '2025-01-03T00:00:00.000Z';
const FAILURE = 'The subject area and its contents could not be deleted completely.';

test('a failed deletion with contents shows its message in the dialog that stays open', async () => {
  const host = await startHost();
  try {
    const { page, context } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 900 });
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
    await page.locator('nav button[data-section="decks"]').waitFor();
    await sql(page, "INSERT INTO subject_areas (id, name, sort_order, created_at) VALUES ('a1', 'Purge', 0, $1)", [AT]);
    await sql(page, "INSERT INTO decks (id, name, description, created_at, subject_area_id, sort_order) VALUES ('d1', 'Held', '', $1, 'a1', 0)", [AT]);
    // The database refuses to let the deck go.
    await sql(page, "CREATE TRIGGER hold_decks BEFORE DELETE ON decks BEGIN SELECT RAISE(ABORT, 'held'); END");
    const logged = [];
    page.on('console', (message) => {
      // The browser's own note of the refused request is not the page's.
      if (message.type() === 'error' && !message.text().startsWith('Failed to load resource')) logged.push(message.text());
    });

    await page.locator('nav button[data-section="decks"]').click();
    await page.getByRole('region', { name: 'Purge', exact: true }).getByRole('button', { name: 'Delete subject area' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Delete with contents' }).click();
    const danger = page.getByRole('dialog', { name: 'Really delete everything?' });
    await danger.getByRole('button', { name: 'Delete permanently' }).click();

    await danger.getByRole('alert').filter({ hasText: FAILURE }).waitFor();
    await eventuallyEqual(() => danger.getByRole('button', { name: 'Delete permanently' }).isEnabled(), true);
    assert.equal(await page.locator('[data-page="decks"] > [role="alert"]').count(), 0);
    await eventuallyEqual(() => sql(page, 'SELECT name FROM decks'), [{ name: 'Held' }]);

    // Closed, the dialog takes its message with it.
    await danger.getByRole('button', { name: 'Close' }).click();
    await danger.waitFor({ state: 'detached' });
    assert.equal(await page.getByText(FAILURE).count(), 0);
    await eventually(() =>
      assert.ok(logged.length > 0 && logged.every((text) => text.includes('Subject area could not be deleted')), logged.join('\n')),
    );
    await context.close();
  } finally {
    await host.stop();
  }
});
