// The faces formulas are drawn with are loaded with the start of the page, before any formula is shown,
// so the first formula the user writes shows on its first render.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { eventually, openPage, startHost, useBrowser } from './harness.mjs';

const browser = useBrowser();

test('the math faces are loaded at the start, before any formula needs them', async () => {
  const host = await startHost();
  try {
    const { page, errors } = await openPage(browser(), host, { locale: 'en-US' });
    await page.getByTestId('onboarding').waitFor();
    assert.equal(await page.locator('.katex').count(), 0);
    await eventually(async () => {
      const faces = await page.evaluate(() =>
        [...document.fonts].filter((face) => ['KaTeX_Main', 'KaTeX_Math'].includes(face.family)).map((face) => face.status),
      );
      assert.ok(faces.length >= 3, `math faces missing: ${JSON.stringify(faces)}`);
      assert.ok(faces.filter((status) => status === 'loaded').length >= 3, `math faces not loaded: ${JSON.stringify(faces)}`);
    });
    assert.equal(await page.evaluate(() => document.fonts.check('italic 1em KaTeX_Math')), true);
    assert.deepEqual(errors, []);
  } finally {
    await host.stop();
  }
});
