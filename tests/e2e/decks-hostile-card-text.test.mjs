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

// Formulas and texts that try to paint beyond their card: far to one side, far below, over the whole page.
const OVERREACHING = [
  ['rule', 'Below $\\rule[-3000em]{3000em}{3000em}$ here'],
  ['kern', 'Left $\\kern-3000em\\rule{3000em}{3000em}$ there'],
  ['raise', '$\\raisebox{3000em}{\\rule{3000em}{3000em}}$'],
  ['display', '$$\\kern-3000em\\rule[-1500em]{6000em}{3000em}$$'],
  ['html', '<div style="position:fixed;inset:0;z-index:99999">cover</div> and <span style="margin-left:-3000px">shift</span>'],
];

// Each control takes a click at its centre and near its corners, and lies outside every card text's box
// (unless `beside` is false: the session's rating panel stays in view above a card scrolled beneath it).
async function assertControlsReachable(page, label, controls, { beside = true } = {}) {
  for (const control of controls) {
    const reachable = await control.evaluate((element) => {
      const box = element.getBoundingClientRect();
      const points = [
        [0.5, 0.5],
        [0.15, 0.2],
        [0.85, 0.2],
        [0.15, 0.8],
        [0.85, 0.8],
      ];
      const hit = points.every(([x, y]) => {
        const found = document.elementFromPoint(box.left + box.width * x, box.top + box.height * y);
        return found !== null && (found === element || element.contains(found));
      });
      const inside = [...document.querySelectorAll('[data-slot="markdown"]')].some((text) => {
        const own = text.getBoundingClientRect();
        return own.left < box.right && own.right > box.left && own.top < box.bottom && own.bottom > box.top;
      });
      return { hit, inside };
    });
    assert.equal(reachable.hit, true, `${label}: ${await control.textContent()} takes no click`);
    if (beside) assert.equal(reachable.inside, false, `${label}: ${await control.textContent()} lies inside a card text`);
  }
}

test('card texts that reach beyond their card never cover the controls in the deck, the editor preview and the session', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 900 });
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
    await page.locator('nav button[data-section="decks"]').waitFor();
    await seedDeck(page, OVERREACHING);
    await page.reload();
    await openDeck(page);
    await eventuallyEqual(() => items(page).count(), OVERREACHING.length);
    const deckControls = () => [
      page.getByRole('button', { name: 'Back to decks' }),
      page.getByRole('button', { name: 'Start studying' }),
      view(page).getByRole('button', { name: 'Edit', exact: true }),
      view(page).getByRole('button', { name: 'Delete', exact: true }),
      page.locator('nav button[data-section="overview"]'),
    ];

    for (const [id] of OVERREACHING) {
      await selectItem(page, id);
      await view(page).getByText(`Question ${id}`).first().waitFor();
      await assertControlsReachable(page, `deck ${id}`, deckControls());

      await view(page).getByRole('button', { name: 'Edit', exact: true }).click();
      const editor = page.getByRole('dialog', { name: 'Edit card' });
      await editor.getByRole('button', { name: 'Preview' }).click();
      await editor.locator('[data-slot="markdown"]').first().waitFor();
      await assertControlsReachable(page, `preview ${id}`, [
        editor.getByRole('button', { name: 'Edit', exact: true }),
        editor.getByRole('button', { name: /^Save changes/ }),
      ]);
      await page.keyboard.press('Escape');
      await editor.waitFor({ state: 'detached' });
    }

    await page.getByRole('button', { name: 'Start studying' }).click();
    for (let shown = 0; shown < OVERREACHING.length; shown += 1) {
      const reveal = page.getByRole('button', { name: 'Show answer' });
      await reveal.waitFor();
      await assertControlsReachable(page, `question ${shown}`, [reveal, page.locator('nav button[data-section="decks"]')], { beside: false });
      await reveal.click();
      const good = page.getByRole('button', { name: /^Good/ });
      await good.waitFor();
      await assertControlsReachable(page, `answer ${shown}`, [good, page.getByRole('button', { name: /^Again/ })], { beside: false });
      await good.click();
    }
    await page.getByTestId('app-frame').waitFor();
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});

test('a deck with card texts of megabytes opens showing a bounded preview in its list and the whole text where it is opened', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 900 });
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
    await page.locator('nav button[data-section="decks"]').waitFor();
    const sentence = 'A long answer about the cell, written out again and again.\n';
    const texts = [1, 6, 24].map((mebibytes) => [`mib${mebibytes}`, sentence.repeat(Math.ceil((mebibytes * 1024 * 1024) / sentence.length))]);
    await seedDeck(page, texts);
    await page.reload();
    // The longest time between two frames, printed as a figure (not asserted: speed is the benchmarks' matter).
    const watchFrames = () =>
      page.evaluate(() => {
        window.longestFrameGap = 0;
        let last = performance.now();
        const tick = (now) => {
          window.longestFrameGap = Math.max(window.longestFrameGap, now - last);
          last = now;
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      });
    await watchFrames();
    const opening = Date.now();
    await openDeck(page);
    await eventuallyEqual(() => items(page).count(), texts.length);
    console.log(`deck opened after ${Date.now() - opening} ms, longest frame gap ${Math.round(await page.evaluate(() => window.longestFrameGap))} ms`);

    for (const [id, back] of texts) {
      const row = items(page).filter({ hasText: `Question ${id}` });
      // The list lays out a preview of the answer, not the answer.
      const rowLength = await row.evaluate((element) => element.textContent.length);
      assert.ok(rowLength < 2000, `${id}: the row holds ${rowLength} characters`);
      await watchFrames();
      const selecting = Date.now();
      await row.click();
      // The question alone is searched for its text: a search of the whole view would walk the megabytes in the page.
      await view(page).locator('[data-slot="markdown"]').first().filter({ hasText: `Question ${id}` }).waitFor();
      const plain = view(page).locator('[data-slot="plain-text"]');
      console.log(`${id} shown after ${Date.now() - selecting} ms, longest frame gap ${Math.round(await page.evaluate(() => window.longestFrameGap))} ms`);
      assert.equal(await plain.evaluate((element, length) => element.textContent.length === length, back.length), true, id);
    }
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});

test('the editor refuses a question or an answer beyond the card text limit with its message and stores nothing', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 900 });
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
    await page.locator('nav button[data-section="decks"]').waitFor();
    await seedDeck(page, [['plain', 'An answer']]);
    await page.reload();
    await openDeck(page);
    const limit = 2 * 1024 * 1024;
    await page.locator('main').getByRole('button', { name: 'New card', exact: true }).click();
    const editor = page.getByRole('dialog', { name: 'New card' });
    const [question, answer] = [editor.locator('textarea').first(), editor.locator('textarea').nth(1)];
    // Two-byte letters: the limit counts what is stored, not characters.
    for (const [front, back] of [
      ['x'.repeat(limit + 1), 'A'],
      ['Q', 'ä'.repeat(limit / 2 + 1)],
    ]) {
      await question.fill(front);
      await answer.fill(back);
      await editor.getByRole('button', { name: 'Create card & continue' }).click();
      await editor.getByRole('alert').filter({ hasText: 'The text is too long: a question or an answer holds at most 2 MiB.' }).waitFor();
    }
    // At the limit the card is stored.
    await question.fill('Q');
    await answer.fill('x'.repeat(limit));
    await editor.getByRole('button', { name: 'Create card & continue' }).click();
    await eventuallyEqual(async () => (await sql(page, "SELECT COUNT(*) AS n FROM cards WHERE front = 'Q'"))[0].n, 1);
    assert.deepEqual(await sql(page, 'SELECT COUNT(*) AS n FROM cards'), [{ n: 2 }]);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});
