#!/usr/bin/env node
// Page benchmarks: the real page in Chromium against the test host, on the heavy collection
// (bench/collection/make-collection.mjs) and on an empty one in the same run, medians of three.
//
//   node bench/page/run.mjs [--rounds 3] [--only statistics,overview,calendar,refresh,rating,session]
//
// Needs the native build (build/tavori-zirer-testhost) and `npm ci`. Exits with 1 when a target is missed.
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { launchBrowser, startHost } from '../../tests/e2e/harness.mjs';
import { makeCollection } from '../collection/make-collection.mjs';

const { values } = parseArgs({ options: { rounds: { type: 'string' }, only: { type: 'string' } } });
const ROUNDS = Number(values.rounds ?? 3);
const ONLY = values.only ? new Set(values.only.split(',')) : null;
const wanted = (name) => ONLY === null || ONLY.has(name);

const median = (numbers) => [...numbers].sort((a, b) => a - b)[Math.floor(numbers.length / 2)];
const format = (ms) => `${ms.toFixed(1)} ms`;

// Counts the page's requests to the host in flight, and records long tasks, from before the page's own code runs.
function instrumentPage() {
  const state = { inFlight: 0, started: 0, mark: 0, lastSettled: performance.now(), longTasks: [] };
  window.__bench = state;
  const originalFetch = window.fetch.bind(window);
  window.fetch = (input, init) => {
    const url = typeof input === 'string' ? input : input.url;
    if (!url.includes('/__ipc/')) return originalFetch(input, init);
    state.inFlight += 1;
    state.started += 1;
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

async function openApp(browser, host, collection) {
  mkdirSync(host.appConfig, { recursive: true });
  if (collection) copyFileSync(collection, join(host.appConfig, 'tavori-learn.db'));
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
      return await use(page);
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

// Wall time from a saved review's event to the last answer of the reads it starts, on the overview with the right panel.
async function refreshAfterRating(page) {
  await page.evaluate(navButton('Overview'));
  return repeat(page, async () => {
    await settle(page);
    return page.evaluate(
      () =>
        new Promise((resolve) => {
          const started = performance.now();
          window.dispatchEvent(new Event('tavori-learn:review-saved'));
          const check = () => {
            if (window.__bench.inFlight === 0 && performance.now() - window.__bench.lastSettled > 150) {
              resolve(window.__bench.lastSettled - started);
            } else setTimeout(check, 10);
          };
          setTimeout(check, 10);
        }),
    );
  });
}

const POSITION = "document.querySelector('[data-testid=\"session-position\"]')?.textContent";
const REVEAL = "[...document.querySelectorAll('[data-testid=\"review-session\"] button')].find((b) => b.textContent.includes('Show answer')).click()";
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

async function main() {
  const work = mkdtempSync(join(tmpdir(), 'tavori-page-bench-'));
  const results = [];
  const check = (name, value, limit, detail) => {
    results.push({ name, value, limit, detail, ok: value <= limit });
  };
  const browser = await launchBrowser();
  try {
    const now = new Date().toISOString();
    const empty = makeCollection(join(work, 'empty.db'), { cards: 0, reviews: 0, decks: 0, now });
    const needsHeavy = ['statistics', 'overview', 'calendar', 'refresh', 'rating'].some(wanted);
    const heavy = needsHeavy ? makeCollection(join(work, 'heavy.db'), { now }) : null;

    if (wanted('statistics') || wanted('overview') || wanted('calendar')) {
      const baseline = await withApp(browser, empty, async (page) => ({
        statistics: wanted('statistics') ? await statisticsDrawn(page) : 0,
        overview: wanted('overview') ? await overviewFromNavigation(page) : 0,
        calendar: wanted('calendar') ? await calendarStep(page) : 0,
      }));
      const measured = await withApp(browser, heavy, async (page) => ({
        statistics: wanted('statistics') ? await statisticsDrawn(page) : 0,
        overview: wanted('overview') ? await overviewFromNavigation(page) : 0,
        calendar: wanted('calendar') ? await calendarStep(page) : 0,
      }));
      const ratio = (key, limit, label) =>
        check(label, measured[key] / baseline[key], limit, `${format(measured[key])} vs ${format(baseline[key])} empty`);
      if (wanted('statistics')) ratio('statistics', 4, 'statistics page drawn (x empty)');
      if (wanted('overview')) ratio('overview', 1.3, 'overview from navigation (x empty)');
      if (wanted('calendar')) ratio('calendar', 2, 'calendar month step (x empty)');
    }

    if (wanted('refresh') || wanted('rating')) {
      await withApp(browser, heavy, async (page) => {
        if (wanted('refresh')) {
          const refresh = await refreshAfterRating(page);
          check('refresh after a rating (ms)', refresh, 150, 'overview, due list and calendar reads');
        }
        if (wanted('rating')) {
          const { paced, immediate } = await ratingTimes(page);
          check('next card after an immediate rating (x paced)', immediate / paced, 2, `${format(immediate)} vs ${format(paced)} paced`);
        }
      });
    }

    if (wanted('session')) {
      const big = makeCollection(join(work, 'session-50000.db'), { cards: 50_000, reviews: 0, decks: 1, dueShare: 1, now });
      const small = makeCollection(join(work, 'session-100.db'), { cards: 100, reviews: 0, decks: 1, dueShare: 1, now });
      const baseline = await withApp(browser, small, sessionStart);
      const measured = await withApp(browser, big, sessionStart);
      check(
        'first card of a session over 50,000 due cards (x 100)',
        measured.firstCard / baseline.firstCard,
        8,
        `${format(measured.firstCard)} vs ${format(baseline.firstCard)}`,
      );
      check('longest main-thread task while it loads (ms)', measured.longestTask, 200, 'long-task observer');
    }
  } finally {
    await browser.close();
    rmSync(work, { recursive: true, force: true });
  }
  for (const { name, value, limit, detail, ok } of results) {
    console.log(`${ok ? 'ok  ' : 'MISS'} ${name}: ${value.toFixed(2)} (target <= ${limit}; ${detail})`);
  }
  process.exitCode = results.every((result) => result.ok) ? 0 : 1;
}

await main();
