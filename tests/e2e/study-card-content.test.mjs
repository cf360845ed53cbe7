// A basic card in a study session: its front image is read once and its element survives the
// reveal; the answer's task lists keep their list drawing; footnote links scroll inside the card.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { solidPng } from './png.mjs';
import { eventuallyEqual, openPage, sql, startHost, useBrowser } from './harness.mjs';

const browser = useBrowser();

const AT = '2025-01-03T00:00:00.000Z';
const FILLER = Array.from({ length: 30 }, (_, line) => `Filler paragraph ${line + 1}.`).join('\n\n');
const BACK = [
  'The energy currency.[^1]',
  '1. [x] numbered done',
  '2. [ ] numbered open',
  '',
  '- [x] bulleted done',
  '- [ ] bulleted open',
  '',
  FILLER,
  '',
  '[^1]: Made in the mitochondria.',
].join('\n');

async function seedImageCard(page, host) {
  mkdirSync(join(host.appData, 'media'), { recursive: true });
  writeFileSync(join(host.appData, 'media', 'front.png'), solidPng(40, 30));
  await sql(page, "INSERT INTO decks (id, name, description, created_at, sort_order) VALUES ('d1', 'Biology', '', $1, 0)", [AT]);
  await sql(page, "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ('n1', 'd1', 'basic', $1, $2, $2)", [
    JSON.stringify({ front: 'What is ATP?', back: BACK }),
    AT,
  ]);
  await sql(page, "INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES ('c1', 'd1', 'What is ATP?', $1, $2, 'n1', 'basic')", [
    BACK,
    AT,
  ]);
  await sql(page, "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name, sort_order) VALUES ('m1', 'c1', 'front', 'media/front.png', 'image/png', 'cell.png', 0)");
}

// In the page: whether the element lies within the box that scrolls it (to the pixel).
function shownInItsScrollBox(selector) {
  const element = document.querySelector(selector);
  const box = element?.closest('.overflow-y-auto')?.getBoundingClientRect();
  const rect = element?.getBoundingClientRect();
  return Boolean(box && rect && rect.top >= box.top - 1 && rect.bottom <= box.bottom + 1);
}

test('a basic card keeps its front image across the reveal, draws task lists as lists and keeps footnote links in the card', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1280, height: 800 });
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
    await page.locator('nav button[data-section="decks"]').waitFor();
    await seedImageCard(page, host);
    let imageReads = 0;
    page.on('request', (request) => {
      if (new URL(request.url()).pathname === `/__ipc/${encodeURIComponent('plugin:fs|read_file')}`) imageReads += 1;
    });
    const popups = [];
    context.on('page', (opened) => popups.push(opened));

    await page.locator('nav button[data-section="decks"]').click();
    const ungrouped = page.getByRole('region', { name: 'No subject area', exact: true });
    await ungrouped.getByRole('button', { expanded: false }).click();
    await ungrouped.getByRole('button', { name: 'Open' }).click();
    // The item view of the deck shows the image too; count only the session's reads.
    await page.getByTestId('learning-item-view').getByRole('img', { name: 'cell.png' }).waitFor();
    imageReads = 0;
    await page.getByRole('button', { name: 'Start studying' }).click();
    const session = page.getByTestId('review-session');
    const image = session.getByRole('img', { name: 'cell.png' });
    await image.waitFor();
    await image.evaluate((element) => {
      element.dataset.shownBeforeReveal = 'yes';
      window.__placeholders = 0;
      new MutationObserver((records) => {
        for (const record of records) {
          for (const node of record.addedNodes) {
            if (node instanceof Element && (node.matches('[data-slot="media-placeholder"]') || node.querySelector('[data-slot="media-placeholder"]'))) {
              window.__placeholders += 1;
            }
          }
        }
      }).observe(document.body, { subtree: true, childList: true });
    });
    assert.equal(imageReads, 1);

    await page.getByRole('button', { name: 'Show answer' }).click();
    await session.getByText('Made in the mitochondria.').waitFor();
    await eventuallyEqual(() => image.getAttribute('data-shown-before-reveal'), 'yes');
    assert.equal(await page.evaluate(() => window.__placeholders), 0);
    assert.equal(imageReads, 1);

    // Task lists keep the list markers, indent and spacing of the card's lists.
    const lists = await session.locator('.contains-task-list').evaluateAll((elements) =>
      elements.map((element) => ({ tag: element.tagName, marker: getComputedStyle(element).listStyleType, indent: getComputedStyle(element).paddingLeft })),
    );
    assert.deepEqual(lists, [
      { tag: 'OL', marker: 'decimal', indent: '24px' },
      { tag: 'UL', marker: 'disc', indent: '24px' },
    ]);

    // The footnote reference scrolls the answer to the note and the back-link scrolls back, in place.
    const url = page.url();
    const note = 'li[id$="fn-1"]';
    const reference = session.locator('a[data-footnote-ref]');
    assert.equal(await page.evaluate(shownInItsScrollBox, note), false);
    await eventuallyEqual(() => reference.getAttribute('target'), null);
    await reference.click();
    await page.waitForFunction(shownInItsScrollBox, note);
    await eventuallyEqual(() => page.evaluate(shownInItsScrollBox, 'a[data-footnote-ref]'), false);
    const backLink = session.locator('a[data-footnote-backref]');
    await eventuallyEqual(() => backLink.getAttribute('target'), null);
    await backLink.click();
    await page.waitForFunction(shownInItsScrollBox, 'a[data-footnote-ref]');
    assert.equal(page.url(), url);
    assert.equal(popups.length, 0);
    assert.deepEqual(
      await page.evaluate(() => [document.documentElement.scrollTop, document.body.scrollTop]),
      [0, 0],
    );

    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});

// In the page: how the revealed question's box is drawn: its own inner scroll, and whether every
// clipping box around it (and the window) shows it whole.
function questionBoxDrawing() {
  const label = [...document.querySelectorAll('[data-testid="review-session"] p')].find((element) => element.textContent === 'Question');
  const box = label.parentElement;
  const rect = box.getBoundingClientRect();
  const clippedBy = [];
  for (let outer = box.parentElement; outer; outer = outer.parentElement) {
    if (getComputedStyle(outer).overflow === 'visible') continue;
    const limit = outer.getBoundingClientRect();
    if (rect.top < limit.top - 1 || rect.bottom > limit.bottom + 1) clippedBy.push(outer.className);
  }
  if (rect.top < -1 || rect.bottom > window.innerHeight + 1) clippedBy.push('window');
  return { innerScroll: box.scrollHeight > box.clientHeight + 1, clippedBy };
}

test('the revealed question of a card with text and an image shows whole, in a small and a large window', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1024, height: 700 });
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
    await page.locator('nav button[data-section="decks"]').waitFor();
    mkdirSync(join(host.appData, 'media'), { recursive: true });
    writeFileSync(join(host.appData, 'media', 'front.png'), solidPng(480, 320));
    const front = 'Which organelle is drawn here, and what does it make for the cell?';
    const back = 'The mitochondrion; it makes ATP.';
    await sql(page, "INSERT INTO decks (id, name, description, created_at, sort_order) VALUES ('d1', 'Biology', '', $1, 0)", [AT]);
    await sql(page, "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ('n1', 'd1', 'basic', $1, $2, $2)", [
      JSON.stringify({ front, back }),
      AT,
    ]);
    await sql(page, "INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES ('c1', 'd1', $1, $2, $3, 'n1', 'basic')", [front, back, AT]);
    await sql(page, "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name, sort_order) VALUES ('m1', 'c1', 'front', 'media/front.png', 'image/png', 'cell.png', 0)");

    for (const size of [
      { width: 1024, height: 700 },
      { width: 1920, height: 1080 },
    ]) {
      await page.setViewportSize(size);
      // Another section first, so the decks page starts afresh at its library.
      await page.locator('nav button[data-section="overview"]').click();
      await page.locator('nav button[data-section="decks"]').click();
      const ungrouped = page.getByRole('region', { name: 'No subject area', exact: true });
      await ungrouped.getByRole('button', { expanded: false }).click();
      await ungrouped.getByRole('button', { name: 'Open' }).click();
      await page.getByRole('button', { name: 'Start studying' }).click();
      const session = page.getByTestId('review-session');
      const image = session.getByRole('img', { name: 'cell.png' });
      await image.waitFor();
      await image.evaluate((element) => element.decode());
      await page.getByRole('button', { name: 'Show answer' }).click();
      await session.getByText(back).waitFor();
      if (process.env.TZ_SCREENSHOTS) await page.screenshot({ path: `${process.env.TZ_SCREENSHOTS}/revealed-${size.width}.png` });
      await eventuallyEqual(() => page.evaluate(questionBoxDrawing), { innerScroll: false, clippedBy: [] });
    }
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});
