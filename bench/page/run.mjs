#!/usr/bin/env node
// Page benchmarks: the real page in Chromium against the test host, on a long-time learner's mixed
// collection (bench/collection/make-mixed-collection.mjs) at each size and on an empty one in the same
// run, medians of three.
//
//   node bench/page/run.mjs [--rounds 3] [--sizes 50000,200000] [--collections <folder>]
//        [--only statistics,overview,calendar,detail,search,save,csv,refresh,rating,session]
//
// Each size has 20 reviews per card. --collections keeps the generated collections in that folder and
// reuses them in later runs (the 200,000-card one takes minutes to build); without it they are built in
// a temporary folder and removed. Needs the native build (build/tavori-zirer-testhost) and `npm ci`.
// Exits with 1 when a target is missed.
import { spawnSync } from 'node:child_process';
import { copyFileSync, cpSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { launchBrowser, startHost } from '../../tests/e2e/harness.mjs';
import { solidPng } from '../../tests/e2e/png.mjs';
import { makeCollection } from '../collection/make-collection.mjs';
import { makeMixedCollection } from '../collection/make-mixed-collection.mjs';
import { sqliteProcessorTimes, sum } from './sqliteTime.mjs';

const { values } = parseArgs({
  options: { rounds: { type: 'string' }, only: { type: 'string' }, sizes: { type: 'string' }, collections: { type: 'string' } },
});
const ROUNDS = Number(values.rounds ?? 3);
const SIZES = (values.sizes ?? '50000,200000').split(',').map(Number);
const ONLY = values.only ? new Set(values.only.split(',')) : null;
const wanted = (name) => ONLY === null || ONLY.has(name);

const median = (numbers) => [...numbers].sort((a, b) => a - b)[Math.floor(numbers.length / 2)];
const format = (ms) => `${ms.toFixed(1)} ms`;

// Counts the page's requests to the host in flight, and records long tasks, from before the page's own code runs.
function instrumentPage() {
  const state = { inFlight: 0, started: 0, mark: 0, lastSettled: performance.now(), longTasks: [], reads: null };
  window.__bench = state;
  const originalFetch = window.fetch.bind(window);
  window.fetch = (input, init) => {
    const url = typeof input === 'string' ? input : input.url;
    if (!url.includes('/__ipc/')) return originalFetch(input, init);
    state.inFlight += 1;
    state.started += 1;
    // While recording, the statements the page reads with, to time them again in SQLite alone.
    if (state.reads !== null && url.endsWith(encodeURIComponent('plugin:sql|select'))) {
      const { query, values } = JSON.parse(init.body);
      state.reads.push({ query, values });
    }
    return originalFetch(input, init).finally(() => {
      state.inFlight -= 1;
      state.lastSettled = performance.now();
    });
  };
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) state.longTasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: 'longtask', buffered: true });
}

// Runs `action` in the page and resolves with the milliseconds until `condition` holds and a frame is drawn.
async function timeUntil(page, action, condition) {
  return page.evaluate(
    ({ action, condition }) =>
      new Promise((resolve, reject) => {
        const holds = new Function(`return (${condition})`);
        const started = performance.now();
        let done = false;
        const finish = () => {
          if (done || !holds()) return;
          done = true;
          observer.disconnect();
          requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - started), 0));
        };
        const observer = new MutationObserver(finish);
        observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
        setTimeout(() => done || reject(new Error(`timed out waiting for ${condition}`)), 120_000);
        new Function(action)();
        finish();
      }),
    { action, condition },
  );
}

// Waits until no request to the host has been in flight for a while.
async function settle(page, quietMs = 300) {
  await page.waitForFunction(
    (quiet) => window.__bench.inFlight === 0 && performance.now() - window.__bench.lastSettled > quiet,
    quietMs,
    { polling: 50, timeout: 300_000 },
  );
}

const click = (selector) => `document.querySelector(${JSON.stringify(selector)}).click()`;
const navButton = (label) =>
  `[...document.querySelectorAll('nav button')].find((button) => button.textContent.trim() === ${JSON.stringify(label)}).click()`;
const STATISTICS_DRAWN =
  "document.querySelector('[data-testid=\"statistics-summary\"]') && document.querySelector('[data-testid=\"learning-status\"]')";
const OVERVIEW_DRAWN = "document.querySelector('[data-testid=\"today-summary\"]')";
const SESSION_CARD = "document.querySelector('[data-testid=\"review-session\"]')";

// The database goes where the page looks for it, its image files to `media/` in the local data folder.
async function openApp(browser, host, collection) {
  mkdirSync(host.appConfig, { recursive: true });
  if (collection) {
    copyFileSync(collection.file, join(host.appConfig, 'tavori-learn.db'));
    if (collection.media && existsSync(collection.media)) cpSync(collection.media, join(host.appData, 'media'), { recursive: true });
  }
  const context = await browser.newContext({ locale: 'en-US', viewport: { width: 1600, height: 1000 } });
  await context.addInitScript(instrumentPage);
  const page = await context.newPage();
  await page.goto(host.url);
  await page.getByTestId('app-frame').waitFor({ timeout: 300_000 });
  await settle(page);
  return { context, page };
}

async function withApp(browser, collection, use) {
  const host = await startHost();
  try {
    const { context, page } = await openApp(browser, host, collection);
    try {
      return await use(page, host);
    } finally {
      await context.close();
    }
  } finally {
    await host.stop();
  }
}

async function repeat(page, measureOnce) {
  const times = [];
  for (let round = 0; round < ROUNDS; round += 1) times.push(await measureOnce(round));
  return median(times);
}

async function statisticsDrawn(page) {
  return repeat(page, async () => {
    await page.evaluate(navButton('Overview'));
    await settle(page);
    return timeUntil(page, navButton('Statistics'), STATISTICS_DRAWN);
  });
}

async function overviewFromNavigation(page) {
  return repeat(page, async () => {
    await page.evaluate(navButton('Decks'));
    await settle(page);
    return timeUntil(page, navButton('Overview'), OVERVIEW_DRAWN);
  });
}

async function calendarStep(page) {
  return repeat(page, async (round) => {
    await settle(page);
    const title = await page.getByTestId('calendar-month').innerText();
    const step = round % 2 === 0 ? 'Previous month' : 'Next month';
    // Drawn once the month's read has been sent and answered and the grid is no longer dimmed.
    return timeUntil(
      page,
      `window.__bench.mark = window.__bench.started; ${click(`[data-testid="study-calendar"] button[aria-label="${step}"]`)}`,
      `document.querySelector('[data-testid="calendar-month"]').textContent !== ${JSON.stringify(title)} && ` +
        'window.__bench.started > window.__bench.mark && window.__bench.inFlight === 0 && ' +
        `!document.querySelector('[data-testid="study-calendar"] .grid-cols-7.opacity-50')`,
    );
  });
}

// Runs `measure` while the page records the statements it reads with; gives its result and those reads.
async function recordingReads(page, measure) {
  await page.evaluate(() => (window.__bench.reads = []));
  const result = await measure();
  await settle(page);
  const reads = await page.evaluate(() => {
    const { reads } = window.__bench;
    window.__bench.reads = null;
    return reads;
  });
  return { result, reads };
}

// The median over the rounds of the SQLite processor time of each round's reads, replayed on the host's file.
// BENCH_READS=<folder> writes each round's reads with their times there, slowest first.
let readsWritten = 0;
function sqliteTimeOf(host, rounds) {
  const totals = rounds.map((reads) => {
    const times = sqliteProcessorTimes(join(host.appConfig, 'tavori-learn.db'), reads);
    if (process.env.BENCH_READS) {
      const timed = reads.map((read, index) => ({ ms: times[index], ...read })).sort((a, b) => b.ms - a.ms);
      mkdirSync(process.env.BENCH_READS, { recursive: true });
      writeFileSync(join(process.env.BENCH_READS, `reads-${(readsWritten += 1)}.json`), JSON.stringify(timed, null, 1));
    }
    return sum(times);
  });
  return median(totals);
}

// From a real mouse click on "Good" in a session (with the right panel beside it) to the last answer of
// the reads the rating sets off; with the SQLite processor time of those reads.
async function refreshAfterRating(page, host) {
  await page.evaluate(navButton('Overview'));
  await settle(page);
  await timeUntil(page, click('[data-testid="overview-deck"]'), SESSION_CARD);
  const rounds = [];
  const time = await repeat(page, async () => {
    await settle(page);
    await page.evaluate(REVEAL);
    const good = page.locator('[data-testid="review-session"] button', { hasText: /^Good/ }).first();
    await good.waitFor();
    await settle(page);
    const box = await good.boundingBox();
    await page.evaluate(() => {
      window.__bench.clickedAt = null;
      window.addEventListener('click', (event) => (window.__bench.clickedAt = event.timeStamp), { capture: true, once: true });
    });
    const { reads } = await recordingReads(page, () => page.mouse.click(box.x + box.width / 2, box.y + box.height / 2));
    rounds.push(reads);
    return page.evaluate(() => window.__bench.lastSettled - window.__bench.clickedAt);
  });
  await page.getByRole('button', { name: 'End session' }).click();
  await settle(page);
  return { wall: time, sqlite: sqliteTimeOf(host, rounds) };
}

const POSITION = "document.querySelector('[data-testid=\"session-position\"]')?.textContent";
// Typed recall and multiple choice are revealed by their check button.
const REVEAL =
  "[...document.querySelectorAll('[data-testid=\"review-session\"] button')].find((b) => /Show answer|Check answer/.test(b.textContent)).click()";
const RATE_GOOD = "[...document.querySelectorAll('[data-testid=\"review-session\"] button')].find((b) => b.textContent.trim().startsWith('Good')).click()";

async function rateOnce(page) {
  const position = await page.evaluate(POSITION);
  await page.evaluate(REVEAL);
  await page.waitForFunction((rate) => [...document.querySelectorAll('[data-testid="review-session"] button')].some((b) => b.textContent.trim().startsWith('Good')), null);
  return timeUntil(page, RATE_GOOD, `${POSITION} !== ${JSON.stringify(position)}`);
}

// A paced rating waits until the refresh of the previous one is done; an immediate one is given as soon as the next card shows.
async function ratingTimes(page) {
  await page.evaluate(navButton('Overview'));
  await settle(page);
  await timeUntil(page, click('[data-testid="overview-deck"]'), SESSION_CARD);
  await settle(page);
  const paced = [];
  const immediate = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    await settle(page);
    paced.push(await rateOnce(page));
    immediate.push(await rateOnce(page));
  }
  await settle(page);
  return { paced: median(paced), immediate: median(immediate) };
}

// From the click on the deck tile to the first card, with the longest task the main thread ran meanwhile.
async function sessionStart(page) {
  const times = [];
  const longest = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    await page.evaluate(navButton('Decks'));
    await page.evaluate(navButton('Overview'));
    await settle(page);
    const started = await page.evaluate(() => performance.now());
    times.push(await timeUntil(page, click('[data-testid="overview-deck"]'), SESSION_CARD));
    longest.push(
      await page.evaluate(
        (from) => Math.max(0, ...window.__bench.longTasks.filter((task) => task.start >= from).map((task) => task.duration)),
        started,
      ),
    );
  }
  return { firstCard: median(times), longestTask: Math.max(...longest) };
}

// From the click on the deck's open button to its list of learning items, then back to the library; with
// the SQLite processor time of the reads from the click until the page is quiet.
async function deckDetailOpened(page, host, deck) {
  const rounds = [];
  const time = await repeat(page, async () => {
    await page.evaluate(navButton('Overview'));
    await page.evaluate(navButton('Decks'));
    // Subject areas start folded; the library's search shows the deck.
    await page.getByPlaceholder('Search decks and subject areas...').fill(deck.name);
    await page.locator(`[data-deck-id="${deck.id}"]`).waitFor({ timeout: 120_000 });
    await settle(page);
    const { result, reads } = await recordingReads(page, () =>
      timeUntil(page, click(`[data-deck-id="${deck.id}"] footer button`), "document.querySelector('[role=\"listbox\"] [role=\"option\"]')"),
    );
    rounds.push(reads);
    return result;
  });
  return { wall: time, sqlite: sqliteTimeOf(host, rounds) };
}

// A basic card of the deck, whose front finds it in the deck's search.
function basicCardOf(file, deckId) {
  const query =
    "SELECT c.front FROM cards c JOIN card_notes n ON n.id = c.note_id WHERE c.deck_id = $deck AND n.type = 'basic' " +
    "AND length(c.front) BETWEEN 12 AND 60 AND NOT EXISTS (SELECT 1 FROM card_media m WHERE m.card_id = c.id) ORDER BY c.rowid LIMIT 1;";
  const result = spawnSync('sqlite3', ['-readonly', '-json', '-cmd', `.parameter set $deck '${deckId}'`, file, query], { encoding: 'utf8' });
  return JSON.parse(result.stdout)[0].front;
}

// From the click on "Save changes" in the editor of a basic card of the deck to the dialog closed: the front
// text changed, and in the other rounds a PNG of 50 kB added to the front as well. Alternated, medians of each.
async function noteSaved(page, deck, front) {
  await page.evaluate(navButton('Overview'));
  await page.evaluate(navButton('Decks'));
  await page.getByPlaceholder('Search decks and subject areas...').fill(deck.name);
  await page.locator(`[data-deck-id="${deck.id}"] footer button`).click();
  await page.locator('[role="listbox"] [role="option"]').first().waitFor({ timeout: 120_000 });
  const search = page.getByPlaceholder('Search learning items...');
  const image = { name: 'figure.png', mimeType: 'image/png', buffer: solidPng(480, 360, [40, 120, 200], 50_000) };
  const times = { text: [], image: [] };
  for (let round = 0; round < 2 * ROUNDS; round += 1) {
    const withImage = round % 2 === 1;
    await search.fill(front);
    await page.locator('[role="listbox"] [role="option"]').first().click();
    await page.getByTestId('learning-item-view').getByRole('button', { name: 'Edit' }).click();
    const editor = page.getByTestId('card-editor-dialog');
    await editor.locator('textarea').nth(0).fill(`${front} ${round}`);
    if (withImage) await editor.locator('input[type="file"]').first().setInputFiles(image);
    await settle(page);
    const time = await timeUntil(
      page,
      "[...document.querySelectorAll('[data-testid=\"card-editor-dialog\"] button')].find((b) => b.textContent.startsWith('Save changes')).click()",
      "!document.querySelector('[data-testid=\"card-editor-dialog\"]')",
    );
    (withImage ? times.image : times.text).push(time);
    await settle(page);
  }
  return { text: median(times.text), image: median(times.image) };
}

// Opens the deck's detail from the library and waits until its list and the selected item are drawn.
async function openDeckDetail(page, deck) {
  await page.evaluate(navButton('Overview'));
  await page.evaluate(navButton('Decks'));
  await page.getByPlaceholder('Search decks and subject areas...').fill(deck.name);
  await page.locator(`[data-deck-id="${deck.id}"] footer button`).click();
  await page.locator('[role="listbox"] [role="option"]').first().waitFor({ timeout: 120_000 });
  await page.getByTestId('learning-item-view').waitFor({ timeout: 120_000 });
  await settle(page);
}

// Keys typed into the deck's search. Each key's figure runs from its keydown to the frame drawn after the
// last change of the list it set off (or after its input event, when the list stays as it was); the list is
// watched until it has been still for a while, so a redraw left for later is counted too.
function watchSearchKeys() {
  const state = { keys: [], lastKey: 0, lastChange: 0, lastFrame: 0, inputFrame: 0 };
  window.__search = state;
  const list = document.querySelector('[role="listbox"]');
  const frameAfter = (field) =>
    requestAnimationFrame(() =>
      setTimeout(() => {
        state[field] = performance.now();
      }, 0),
    );
  addEventListener(
    'keydown',
    (event) => {
      state.lastKey = event.timeStamp;
      state.keys.push(event.timeStamp);
    },
    { capture: true },
  );
  addEventListener('input', () => frameAfter('inputFrame'));
  new MutationObserver(() => {
    state.lastChange = performance.now();
    frameAfter('lastFrame');
  }).observe(list.parentElement, { subtree: true, childList: true, characterData: true, attributes: true });
}

async function keysDrawn(page, press) {
  await page.evaluate(() => {
    Object.assign(window.__search, { lastKey: 0, lastChange: 0, lastFrame: 0, inputFrame: 0 });
    window.__search.from = performance.now();
  });
  await press();
  await page.waitForFunction(
    () => {
      const s = window.__search;
      const frame = Math.max(s.inputFrame, s.lastFrame);
      return s.inputFrame > 0 && frame >= s.lastChange && performance.now() - Math.max(s.lastChange, s.inputFrame) > 300;
    },
    null,
    { polling: 50, timeout: 120_000 },
  );
  return page.evaluate(() => {
    const s = window.__search;
    const longest = Math.max(0, ...window.__bench.longTasks.filter((task) => task.start >= s.from).map((task) => task.duration));
    return { time: Math.max(s.inputFrame, s.lastFrame) - s.lastKey, longest };
  });
}

// The deck's search: the front of one of its cards typed key by key, each key drawn before the next, and
// typed at once; the search emptied between rounds.
async function deckSearch(page, deck, front) {
  await openDeckDetail(page, deck);
  const search = page.getByPlaceholder('Search learning items...');
  await page.evaluate(watchSearchKeys);
  const text = front.slice(0, 16);
  const keys = [];
  let longest = 0;
  const atOnce = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    await search.fill('');
    await settle(page);
    await search.focus();
    for (const key of text) {
      const drawn = await keysDrawn(page, () => page.keyboard.type(key));
      keys.push(drawn.time);
      longest = Math.max(longest, drawn.longest);
    }
    await search.fill('');
    await settle(page);
    await search.focus();
    const drawn = await keysDrawn(page, () => page.keyboard.type(front));
    const shown = await page.locator('[role="listbox"] [role="option"]').first().innerText();
    if (!shown.includes(front.slice(0, 12)))
      throw new Error(`the search for ${JSON.stringify(front)} shows ${JSON.stringify(shown)}`);
    atOnce.push(drawn.time);
    longest = Math.max(longest, drawn.longest);
  }
  await search.fill('');
  await settle(page);
  return { key: median(keys), longest, atOnce: median(atOnce) };
}

// From the click on "Export" (CSV, all decks) to the success message, against the sqlite3 shell writing
// the same query's columns as CSV from the same file.
async function csvExport(page, host, collectionFile) {
  await page.evaluate(navButton('Settings'));
  await page.getByRole('button', { name: 'Open export' }).click();
  const dialog = page.getByTestId('import-export-dialog');
  await dialog.getByTestId('export-panel').waitFor();
  await dialog.locator('input[name="export-format"][value="csv"]').check();
  const exportButton = dialog.getByRole('button', { name: 'Export', exact: true });
  await exportButton.waitFor();
  const out = join(host.folders.home, 'out');
  mkdirSync(out, { recursive: true });
  const inPage = await repeat(page, async (round) => {
    await host.scriptDialogs({ save: [join(out, `cards-${round}.csv`)] });
    await settle(page);
    const time = await timeUntil(
      page,
      // The previous round's message is marked, so only a new one counts.
      `document.querySelectorAll('[data-testid="import-export-success"]').forEach((e) => (e.dataset.old = '1')); ` +
        `[...document.querySelectorAll('[data-testid="import-export-dialog"] button')].find((b) => b.textContent.trim() === 'Export').click()`,
      `[...document.querySelectorAll('[data-testid="import-export-success"]:not([data-old])')].some((e) => e.textContent.includes('Export saved.')) && ` +
        `!document.querySelector('[data-testid="import-export-dialog"] button[disabled]')`,
    );
    rmSync(join(out, `cards-${round}.csv`), { force: true });
    return time;
  });
  await page.keyboard.press('Escape');
  const query =
    'SELECT cards.front, cards.back, decks.name AS deck_name, decks.description AS deck_description, ' +
    'decks.sort_order AS deck_order, subject_areas.name AS area_name, subject_areas.sort_order AS area_order, ' +
    'card_notes.type AS note_type, card_notes.content_json FROM cards JOIN decks ON decks.id = cards.deck_id ' +
    'LEFT JOIN subject_areas ON subject_areas.id = decks.subject_area_id LEFT JOIN card_notes ON card_notes.id = cards.note_id ' +
    "WHERE (card_notes.type IS NULL OR card_notes.type IN ('basic', 'typed-recall')) " +
    'ORDER BY (subject_areas.id IS NULL) ASC, subject_areas.sort_order ASC, decks.sort_order ASC, decks.name COLLATE NOCASE ASC, ' +
    'cards.created_at ASC, cards.rowid ASC;';
  const shell = median(
    Array.from({ length: ROUNDS }, () => {
      const started = performance.now();
      const result = spawnSync('sqlite3', ['-readonly', '-csv', '-header', collectionFile, query], { maxBuffer: 1 << 30 });
      if (result.status !== 0) throw new Error(`sqlite3 failed: ${result.stderr}`);
      return performance.now() - started;
    }),
  );
  return { page: inPage, shell };
}

// The collection's deck of 10,000 cards (at 200,000 cards some other decks hold a little more).
function tenThousandDeck(file) {
  const query =
    'SELECT id, name FROM decks WHERE id = (SELECT deck_id FROM cards GROUP BY deck_id ORDER BY abs(count(*) - 10000), deck_id LIMIT 1);';
  const result = spawnSync('sqlite3', ['-readonly', '-json', file, query], { encoding: 'utf8' });
  return JSON.parse(result.stdout)[0];
}

async function mixed(folder, name, options) {
  const file = join(folder, `${name}.db`);
  const media = join(folder, `${name}-media`);
  if (!existsSync(file)) {
    const started = performance.now();
    await makeMixedCollection(file, { ...options, media });
    console.log(`built ${file} in ${((performance.now() - started) / 1000).toFixed(0)} s`);
  }
  return { file, media };
}

const line = ({ name, value, limit, detail, ok, load: at }) =>
  `${ok ? 'ok  ' : 'MISS'} ${name}: ${value.toFixed(2)} (target <= ${limit}; ${detail}; load ${at})`;
const load = () => loadavg().map((value) => value.toFixed(2)).join(' ');

// The same deck at the largest size against the smallest: wall time and SQLite processor time.
function compareSizes(oneDeck, check) {
  const sizes = Object.keys(oneDeck);
  if (sizes.length < 2) return;
  const [small, large] = [sizes[0], sizes[sizes.length - 1]];
  const labels = { refresh: 'refresh after a rating', detail: 'deck detail of the 10,000-card deck' };
  for (const [key, label] of Object.entries(labels)) {
    const [a, b] = [oneDeck[small][key], oneDeck[large][key]];
    if (a === undefined || b === undefined) continue;
    for (const [part, what] of [['wall', 'from the click'], ['sqlite', 'SQLite processor time']]) {
      check(`${large} ${label}, ${what} (x ${small})`, b[part] / a[part], 1.2, `${format(b[part])} vs ${format(a[part])}`);
    }
  }
}

async function main() {
  const kept = values.collections !== undefined;
  const work = kept ? values.collections : mkdtempSync(join(tmpdir(), 'tavori-page-bench-'));
  mkdirSync(work, { recursive: true });
  const results = [];
  const check = (name, value, limit, detail) => {
    const result = { name, value, limit, detail, ok: value <= limit, load: load() };
    results.push(result);
    console.log(line(result));
  };
  const browser = await launchBrowser();
  try {
    const now = new Date().toISOString();
    const emptyFile = join(work, `empty-${process.pid}.db`);
    rmSync(emptyFile, { force: true });
    const empty = { file: makeCollection(emptyFile, { cards: 0, reviews: 0, decks: 0, now }) };
    const onEmpty = ['statistics', 'overview', 'calendar'].filter(wanted);
    const baseline = {};
    if (onEmpty.length > 0) {
      await withApp(browser, empty, async (page) => {
        if (wanted('statistics')) baseline.statistics = await statisticsDrawn(page);
        if (wanted('overview')) baseline.overview = await overviewFromNavigation(page);
        if (wanted('calendar')) baseline.calendar = await calendarStep(page);
      });
    }
    // What touches one deck should cost the same in any collection: the refresh against a 100-card collection,
    // and both figures against the same at the smallest size, as wall time and as SQLite processor time.
    const oneDeck = {};
    let refreshBaseline = null;
    const compareRefresh = (size, refresh, small) => {
      const detail = (key) => `${format(refresh[key])} vs ${format(small[key])} with 100 cards`;
      check(`${size} refresh after a rating (x 100 cards)`, refresh.wall / small.wall, 1.5, detail('wall'));
      check(`${size} refresh after a rating, SQLite processor time (x 100 cards)`, refresh.sqlite / small.sqlite, 1.5, detail('sqlite'));
    };
    if (wanted('refresh')) {
      const small = await mixed(work, 'mixed-100', { cards: 100, reviews: 2_000, decks: 4 });
      refreshBaseline = await withApp(browser, small, (page, host) => refreshAfterRating(page, host));
      console.log(`     100 cards: refresh ${format(refreshBaseline.wall)}, SQLite ${format(refreshBaseline.sqlite)}`);
    }
    // The search and the note save in a deck of 100 cards, against which the 10,000-card deck's are compared.
    let smallDeck = null;
    if (wanted('search') || wanted('save')) {
      const small = await mixed(work, 'mixed-100-one-deck', { cards: 100, reviews: 2_000, decks: 1 });
      const deck = tenThousandDeck(small.file);
      const front = basicCardOf(small.file, deck.id);
      smallDeck = await withApp(browser, small, async (page) => ({
        search: wanted('search') ? await deckSearch(page, deck, front) : null,
        save: wanted('save') ? await noteSaved(page, deck, front) : null,
      }));
      if (smallDeck.search)
        console.log(
          `     100-card deck: one key ${format(smallDeck.search.key)}, typed at once ${format(smallDeck.search.atOnce)}`,
        );
      if (smallDeck.save) console.log(`     100-card deck: note saved ${format(smallDeck.save.text)}`);
    }
    let sessionBaseline = null;
    for (const cards of SIZES) {
      const size = `${cards / 1000}k`;
      const big = cards >= 200_000;
      const needsHeavy = ['statistics', 'overview', 'calendar', 'detail', 'search', 'save', 'csv', 'refresh', 'rating'].some(wanted);
      const heavy = needsHeavy ? await mixed(work, `mixed-${cards}`, { cards, reviews: cards * 20 }) : null;
      if (needsHeavy) {
        const deck = tenThousandDeck(heavy.file);
        await withApp(browser, heavy, async (page, host) => {
          const measured = {};
          if (wanted('statistics')) measured.statistics = await statisticsDrawn(page);
          if (wanted('overview')) measured.overview = await overviewFromNavigation(page);
          if (wanted('calendar')) measured.calendar = await calendarStep(page);
          const ratio = (key, limit, label) =>
            check(`${size} ${label}`, measured[key] / baseline[key], limit, `${format(measured[key])} vs ${format(baseline[key])} empty`);
          if (wanted('statistics')) ratio('statistics', big ? 6 : 4, 'statistics page drawn (x empty)');
          if (wanted('overview')) ratio('overview', 1.5, 'overview from navigation (x empty)');
          if (wanted('calendar')) ratio('calendar', 2, 'calendar month step (x empty)');
          if (wanted('detail')) {
            const detail = await deckDetailOpened(page, host, deck);
            oneDeck[size] = { ...oneDeck[size], detail };
            check(`${size} deck detail of the 10,000-card deck, click to list (ms)`, detail.wall, 300, 'click on open to the first row');
            console.log(`     ${size} deck detail, SQLite processor time of its reads: ${format(detail.sqlite)}`);
          }
          if (wanted('search')) {
            const typed = await deckSearch(page, deck, basicCardOf(heavy.file, deck.id));
            const against = `100-card deck: ${format(smallDeck.search.key)}`;
            check(`${size} search in the 10,000-card deck, one key to the list drawn (ms)`, typed.key, 50, against);
            check(
              `${size} search in the 10,000-card deck, longest task while typing (ms)`,
              typed.longest,
              50,
              'long-task observer',
            );
            check(
              `${size} search in the 10,000-card deck, a card's front typed at once, last key to its row (ms)`,
              typed.atOnce,
              150,
              `100-card deck: ${format(smallDeck.search.atOnce)}`,
            );
          }
          if (wanted('save')) {
            const saved = await noteSaved(page, deck, basicCardOf(heavy.file, deck.id));
            check(
              `${size} saving a basic note in the 10,000-card deck, click to the dialog closed (ms)`,
              saved.text,
              200,
              'text only',
            );
            check(
              `${size} saving a basic note, 10,000-card deck (x 100-card deck)`,
              saved.text / smallDeck.save.text,
              1.2,
              `${format(saved.text)} vs ${format(smallDeck.save.text)}`,
            );
            check(
              `${size} saving a basic note with one image (x the same note without it)`,
              saved.image / saved.text,
              1.5,
              `${format(saved.image)} vs ${format(saved.text)}, click on save to the dialog closed, 10,000-card deck`,
            );
          }
          if (wanted('csv')) {
            const csv = await csvExport(page, host, heavy.file);
            check(
              `${size} CSV export of all decks (x sqlite3 shell CSV)`,
              csv.page / csv.shell,
              3,
              `${format(csv.page)} vs ${format(csv.shell)} sqlite3 -csv`,
            );
          }
          if (wanted('refresh')) {
            const refresh = await refreshAfterRating(page, host);
            oneDeck[size] = { ...oneDeck[size], refresh };
            check(`${size} refresh after a rating, real click on Good (ms)`, refresh.wall, 100, 'click to the last answer it sets off');
            if (refreshBaseline !== null) compareRefresh(size, refresh, refreshBaseline);
          }
          if (wanted('rating')) {
            const { paced, immediate } = await ratingTimes(page);
            check(`${size} next card after an immediate rating (x paced)`, immediate / paced, 2, `${format(immediate)} vs ${format(paced)} paced`);
          }
        });
      }

      if (wanted('session')) {
        // One deck whose cards are all due: the rated ones overdue, the rest new.
        const due = { reviews: 0, decks: 1, dueShare: 0.88, newShare: 0.12 };
        const whole = await mixed(work, `session-${cards}`, { ...due, cards, reviews: cards });
        if (sessionBaseline === null) {
          const small = await mixed(work, 'session-100', { ...due, cards: 100, reviews: 100 });
          sessionBaseline = await withApp(browser, small, sessionStart);
        }
        const measured = await withApp(browser, whole, sessionStart);
        check(
          `${size} session start, all cards of one deck due (x 100 due)`,
          measured.firstCard / sessionBaseline.firstCard,
          big ? 16 : 8,
          `${format(measured.firstCard)} vs ${format(sessionBaseline.firstCard)}`,
        );
        check(`${size} longest main-thread task while a session loads (ms)`, measured.longestTask, 100, 'long-task observer');
      }
    }
    compareSizes(oneDeck, check);
  } finally {
    await browser.close();
    if (!kept) rmSync(work, { recursive: true, force: true });
    else rmSync(join(work, `empty-${process.pid}.db`), { force: true });
  }
  console.log('');
  for (const result of results) console.log(line(result));
  process.exitCode = results.every((result) => result.ok) ? 0 : 1;
}

await main();
