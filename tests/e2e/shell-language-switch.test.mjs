// Switching the interface language: the right panel's progress chart names the weekdays in the new
// language at once, without the window losing and regaining the focus first.
import { test } from 'node:test';
import { eventuallyEqual, sql, startHost, useBrowser } from './harness.mjs';
import { openSettings } from './settings-steps.mjs';

const browser = useBrowser();

const weekdayLabels = (locale) =>
  Array.from({ length: 7 }, (_, index) => {
    const day = new Date();
    day.setHours(12, 0, 0, 0);
    day.setDate(day.getDate() + index - 6);
    return new Intl.DateTimeFormat(locale, { weekday: 'short' }).format(day);
  });

const chartLabels = (page) => page.getByTestId('weekly-progress').locator('div.grid > div > span:first-child').allTextContents();

test('the progress chart names the weekdays in the language just chosen', async () => {
  const host = await startHost();
  try {
    const { page } = await openSettings(browser(), host);
    await page.setViewportSize({ width: 1440, height: 900 });
    const now = new Date().toISOString();
    await sql(page, "INSERT INTO decks (id, name, description, created_at, sort_order) VALUES ('d', 'Biology', '', $1, 0)", [now]);
    await sql(page, "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ('c', 'd', 'q', 'a', $1)", [now]);
    await sql(
      page,
      "INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) VALUES ('r', 'c', 3, $1, $1, 0, 1, '{}')",
      [now],
    );
    await page.locator('#settings-language').selectOption('de');
    await eventuallyEqual(() => chartLabels(page), weekdayLabels('de-DE'));
    await page.locator('#settings-language').selectOption('en');
    await eventuallyEqual(() => chartLabels(page), weekdayLabels('en-US'));
  } finally {
    await host.stop();
  }
});
