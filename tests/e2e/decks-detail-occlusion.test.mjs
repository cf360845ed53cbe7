// Image occlusion masks lie on the part of the picture they were drawn on in the deck detail, for a
// picture narrower than its view, one wider than it and one taller than it, at several window widths.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { DECK, seedCollection } from './collection-seed.mjs';
import { eventually, openPage, startHost, useBrowser } from './harness.mjs';
import { solidPng } from './png.mjs';

const browser = useBrowser();

// The seeded masks, as parts of the picture.
const MASKS = [
  { x: 0.1, y: 0.1, width: 0.3, height: 0.3 },
  { x: 0.55, y: 0.5, width: 0.3, height: 0.3 },
];

// Every drawn mask's box against the part of the picture it stands for, in pixels of the drawn picture.
async function expectMasksOnPicture(view) {
  await eventually(async () => {
    const placement = await view.evaluate((element) => {
      const image = element.querySelector('img');
      const picture = image.getBoundingClientRect();
      const masks = [...element.querySelectorAll('[data-mask-appearance]')].map((mask) => mask.getBoundingClientRect());
      return { loaded: image.complete && image.naturalWidth > 0, picture, masks };
    });
    assert.ok(placement.loaded, 'the picture is not drawn yet');
    const { picture } = placement;
    assert.equal(placement.masks.length, MASKS.length);
    placement.masks.forEach((drawn, index) => {
      const mask = MASKS[index];
      const expected = {
        left: picture.left + mask.x * picture.width,
        top: picture.top + mask.y * picture.height,
        width: mask.width * picture.width,
        height: mask.height * picture.height,
      };
      for (const side of Object.keys(expected)) {
        assert.ok(Math.abs(drawn[side] - expected[side]) <= 1.5, `mask ${index + 1} ${side}: ${drawn[side]} against ${expected[side]}`);
      }
    });
  });
}

for (const [picture, [pictureWidth, pictureHeight]] of Object.entries({ narrow: [240, 160], wide: [2400, 800], tall: [500, 1500] })) {
  test(`masks of a ${picture} picture lie on it in the deck detail at every window width`, async () => {
    const host = await startHost();
    try {
      const { page, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1024, height: 700 });
      await page.getByTestId('onboarding').waitFor();
      await seedCollection(page, host);
      writeFileSync(join(host.appData, 'media', 'occlusion-source.png'), solidPng(pictureWidth, pictureHeight, [90, 160, 120]));
      await page.reload();
      await page.locator('nav button[data-section="decks"]').click();
      const ungrouped = page.getByRole('region', { name: 'No subject area', exact: true });
      await ungrouped.getByRole('button', { expanded: false }).click();
      await ungrouped.getByTestId('deck-tile').filter({ hasText: DECK.name }).getByRole('button', { name: 'Open' }).click();
      await page.getByRole('option').filter({ hasText: 'Name the' }).click();
      const detail = page.getByTestId('learning-item-view').locator('[data-slot="image-occlusion"]');
      for (const width of [1024, 1440, 1920]) {
        await page.setViewportSize({ width, height: 900 });
        await expectMasksOnPicture(detail);
      }
      assert.deepEqual(errors, []);
    } finally {
      await host.stop();
    }
  });
}
