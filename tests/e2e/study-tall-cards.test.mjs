// Cards taller than the window: the reveal button and the ratings stay on screen, and an answer that
// scrolls in its own box can be scrolled from the keyboard.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createRequire } from 'node:module';
import { eventually, openPage, sql, startHost, useBrowser } from './harness.mjs';
import { shoot } from './screenshots.mjs';
import { afterReload, finishOnboarding } from './settings-steps.mjs';

const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const browser = useBrowser();
const CREATED = '2025-01-01T08:00:00.000Z';

const paragraphs = (count, word) =>
  Array.from({ length: count }, (_, index) => `${word} ${index + 1}: ${'a longer sentence that fills the line '.repeat(3)}`).join('\n\n');

async function seedDeck(page, cards) {
  await sql(page, "INSERT INTO decks (id, name, created_at) VALUES ('long', 'Long cards', $1)", [CREATED]);
  for (const [index, { front, back }] of cards.entries()) {
    await sql(page, "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ($1, 'long', $2, $3, $4)", [
      `card-${index}`,
      front,
      back,
      CREATED,
    ]);
  }
}

// The element the user would hit at the middle of the locator's box is the locator itself (or inside it).
async function reachableWithoutScrolling(page, locator) {
  const box = await locator.boundingBox();
  const viewport = page.viewportSize();
  assert.ok(box.y >= 0 && box.y + box.height <= viewport.height, `outside the window: ${JSON.stringify(box)}`);
  return locator.evaluate((element) => {
    const rect = element.getBoundingClientRect();
    const hit = document.elementFromPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
    return hit !== null && element.contains(hit);
  });
}

for (const theme of ['dark', 'light']) {
  test(`a twelve-paragraph question at 1024 by 700 keeps the reveal button and all four ratings on screen (${theme})`, async () => {
    const host = await startHost();
    try {
      const { page, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1024, height: 700 });
      await finishOnboarding(page);
      await sql(page, 'UPDATE app_settings SET theme = $1 WHERE id = 1', [theme]);
      await seedDeck(page, [{ front: paragraphs(12, 'Question'), back: 'Short answer' }]);
      await afterReload(page, page.reload());
      await page.getByTestId('overview-deck').filter({ hasText: 'Long cards' }).click();
      const session = page.getByTestId('review-session');
      const reveal = session.getByRole('button', { name: 'Show answer' });
      await reveal.waitFor();
      assert.equal(await reachableWithoutScrolling(page, reveal), true);
      await reveal.click();
      const ratings = session.locator('[data-slot="rating-panel"] button[data-rating]');
      await eventually(async () => assert.equal(await ratings.count(), 4));
      for (let index = 0; index < 4; index += 1) {
        assert.equal(await reachableWithoutScrolling(page, ratings.nth(index)), true, `rating ${index + 1}`);
      }
      await shoot(page, `study-tall-question-${theme}`);
      await ratings.nth(2).click();
      await page.getByText('Session complete').waitFor();
      assert.deepEqual(errors, []);
    } finally {
      await host.stop();
    }
  });
}

test('a revealed answer longer than its box is scrolled by the keyboard and passes the scrollable-region check', async () => {
  const host = await startHost();
  try {
    const { page, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1280, height: 800 });
    await finishOnboarding(page);
    await seedDeck(page, [{ front: 'What does the long answer say?', back: paragraphs(20, 'Answer') }]);
    await afterReload(page, page.reload());
    await page.getByTestId('overview-deck').filter({ hasText: 'Long cards' }).click();
    const session = page.getByTestId('review-session');
    await session.getByRole('button', { name: 'Show answer' }).click();
    const box = session.locator('[data-slot="answer-scroll"]');
    await box.waitFor();
    assert.equal(await box.evaluate((element) => element.scrollHeight > element.clientHeight), true);

    await page.addScriptTag({ path: axePath });
    const findings = await page.evaluate(async () => {
      const results = await window.axe.run(document, { runOnly: ['scrollable-region-focusable'] });
      return results.violations.flatMap((violation) => violation.nodes.map((node) => node.html.slice(0, 120)));
    });
    assert.deepEqual(findings, []);

    await box.focus();
    await page.keyboard.press('PageDown');
    await eventually(async () => assert.ok((await box.evaluate((element) => element.scrollTop)) > 0));
    assert.equal(await box.getAttribute('aria-label'), 'Answer');
    assert.deepEqual(errors, []);
  } finally {
    await host.stop();
  }
});
