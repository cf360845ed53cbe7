// A review session from the keyboard: the typed-recall field has the focus when its card appears,
// the revealed answer hands the focus to the rating group, and a focused rating button shows a ring
// in both themes.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { DECK, seedCollection } from './collection-seed.mjs';
import { eventually, eventuallyEqual, openPage, sql, startHost, useBrowser } from './harness.mjs';
import { shoot } from './screenshots.mjs';

const browser = useBrowser();

const session = (page) => page.getByTestId('review-session');
const ratingGroup = (page) => session(page).getByRole('group', { name: 'How well did you remember?' });
const isFocused = (locator) => locator.evaluate((element) => element === document.activeElement);

/**
 * The focused element's rings once its transitions have ended: each ring's spread and its colour as
 * sRGB bytes, with the theme's text colour beside them for comparison.
 */
const focusRing = (page) =>
  page.evaluate(async () => {
    const button = document.activeElement;
    await Promise.all(button.getAnimations().map((animation) => animation.finished));
    const pixel = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
    const bytes = (colour) => {
      pixel.clearRect(0, 0, 1, 1);
      pixel.fillStyle = colour;
      pixel.fillRect(0, 0, 1, 1);
      return [...pixel.getImageData(0, 0, 1, 1).data];
    };
    const rings = getComputedStyle(button)
      .boxShadow.split(/,(?![^(]*\))/)
      .map((shadow) => shadow.trim().match(/^(.*\))\s+0px 0px 0px ([\d.]+)px$/))
      .filter((match) => match && Number(match[2]) > 0)
      .map((match) => ({ colour: bytes(match[1]), spread: Number(match[2]) }));
    return { rings, foreground: bytes(getComputedStyle(document.body).color), rating: button.dataset.rating };
  });

const sameColour = (a, b) => a.every((value, index) => Math.abs(value - b[index]) <= 2);

async function revealFromKeyboard(page, type) {
  const view = session(page);
  if (type === 'typed-recall') {
    const field = view.getByRole('textbox');
    await eventually(async () => assert.equal(await isFocused(field), true, 'the answer field has the focus when its card appears'));
    await page.keyboard.type('mitochondrion');
    await page.keyboard.press('Enter');
    return;
  }
  if (type === 'multiple-choice' || type === 'image-occlusion') {
    const reveal = view.getByRole('button', { name: type === 'multiple-choice' ? 'Check answer' : 'Show answer' });
    await reveal.focus();
    await page.keyboard.press('Space');
    return;
  }
  await page.keyboard.press('Enter');
}

for (const theme of ['dark', 'light']) {
  test(`in the ${theme} theme every card is revealed and rated from the keyboard, the focus moving from answer to ratings`, async () => {
    const host = await startHost();
    try {
      const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 1000 });
      await page.getByTestId('onboarding').waitFor();
      await seedCollection(page, host, { theme });
      await page.reload();
      await page.getByTestId('overview-deck').filter({ hasText: DECK.name }).click();
      await session(page).waitFor();
      const [{ total }] = await sql(page, 'SELECT COUNT(*) AS total FROM cards');
      const seen = new Set();

      for (let position = 1; position <= total; position += 1) {
        await page.getByTestId('session-position').filter({ hasText: `${position} / ${total}` }).waitFor();
        const type = await session(page).getAttribute('data-card-type');
        await revealFromKeyboard(page, type);
        await ratingGroup(page).waitFor();
        await eventually(async () => assert.equal(await isFocused(ratingGroup(page)), true, `the rating group has the focus after the ${type} answer`));

        // One Tab reaches the first rating; the ring is drawn in the theme's text colour.
        await page.keyboard.press('Tab');
        const ring = await focusRing(page);
        assert.equal(ring.rating, '1');
        const drawn = ring.rings.find((candidate) => sameColour(candidate.colour, ring.foreground));
        assert.ok(drawn && drawn.spread >= 3, `a ring in the text colour ${ring.foreground}: ${JSON.stringify(ring.rings)}`);
        if (!seen.has(type) && (type === 'basic' || type === 'image-occlusion')) await shoot(page, `study-rating-focus-${type}-${theme}`);
        seen.add(type);

        // Good, two Tabs on, rated with the space bar.
        await page.keyboard.press('Tab');
        await page.keyboard.press('Tab');
        assert.equal((await focusRing(page)).rating, '3');
        await page.keyboard.press('Space');
        if (position < total) await page.getByTestId('session-position').filter({ hasText: `${position + 1} / ${total}` }).waitFor();
      }

      await page.getByText('Session complete').waitFor();
      const goodReviews = async () => (await sql(page, "SELECT COUNT(*) AS reviews FROM reviews WHERE rating = 3 AND id NOT LIKE 'r-%'"))[0].reviews;
      await eventuallyEqual(goodReviews, total);
      assert.deepEqual(errors, []);
      await context.close();
    } finally {
      await host.stop();
    }
  });
}
