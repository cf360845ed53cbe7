#!/usr/bin/env node
// Start-up at a long-time learner's scale: how long the first screen takes on an empty collection, on
// 50,000 cards with 1,000,000 reviews and on 200,000 with 4,000,000 (the mixed collection of
// bench/collection/), as ratios to the empty one measured in the same run, medians of three.
//
//   node bench/startup/run.mjs [--rounds 3] [--sizes 50000,200000] [--collections <folder>]
//   xvfb-run -a -s "-screen 0 1280x800x24" node bench/startup/run.mjs --window [--program build/tavori-zirer]
//
// The test host figure: Chromium loads the page from the test host, timed in the page from the start of
// the navigation to the frame after the overview is drawn; each round is a new page, so the page opens
// the database again. The window figure (--window, under a virtual display): the program is started with
// user folders holding the collection as its own first start left it, and the screen is watched from
// outside with xwd, from the process launch to the first screen (the first sample after which the screen
// stays within 1 % of its final picture); a first start (no data folder) must paint something other than
// the window's background within 1 s of the window appearing. Collections are taken from --collections (mixed-<cards>.db and
// mixed-<cards>-media) or built there. Every line gives its target, pass or miss and the load average.
// Exit code 1 when a target is missed.
import { spawn, spawnSync } from 'node:child_process';
import { closeSync, copyFileSync, existsSync, fsyncSync, mkdirSync, mkdtempSync, openSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { launchBrowser, startHost } from '../../tests/e2e/harness.mjs';
import { makeCollection } from '../collection/make-collection.mjs';
import { makeMixedCollection } from '../collection/make-mixed-collection.mjs';

const repository = resolve(import.meta.dirname, '../..');
const { values } = parseArgs({
  options: {
    rounds: { type: 'string' },
    sizes: { type: 'string' },
    collections: { type: 'string' },
    window: { type: 'boolean' },
    program: { type: 'string' },
  },
});
const ROUNDS = Number(values.rounds ?? 3);
const SIZES = (values.sizes ?? '50000,200000').split(',').map(Number).filter((cards) => cards > 0);
const PROGRAM = resolve(values.program ?? join(repository, 'build/tavori-zirer'));
const TARGET_RATIO = 1.2;
const FIRST_PAINT_LIMIT_MS = 1000;
const WAIT_LIMIT_MS = 300_000;
// The screen counts as final once it has not changed for this long; a window whose background stays
// empty this long after it appeared counts as never painted.
const STILL_MS = 2500;
const NEVER_PAINTED_MS = 60_000;

const median = (numbers) => [...numbers].sort((a, b) => a - b)[Math.floor(numbers.length / 2)];
const format = (ms) => `${ms.toFixed(0)} ms`;
const load = () => loadavg().map((value) => value.toFixed(2)).join(' ');
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Records, from before the page's own code runs, the moment the overview is first drawn.
function watchForOverview() {
  const seen = () => document.querySelector('[data-testid="today-summary"]') !== null;
  const observer = new MutationObserver(() => {
    if (!seen()) return;
    observer.disconnect();
    requestAnimationFrame(() => setTimeout(() => (window.__overviewDrawnAt = performance.now()), 0));
  });
  observer.observe(document, { subtree: true, childList: true });
}

async function overviewAfterLoad(browser, host) {
  const context = await browser.newContext({ locale: 'en-US', viewport: { width: 1600, height: 1000 } });
  try {
    await context.addInitScript(watchForOverview);
    const page = await context.newPage();
    await page.goto(host.url, { waitUntil: 'commit', timeout: WAIT_LIMIT_MS });
    page.on('crash', () => console.log('the page crashed'));
    const drawn = await page.waitForFunction(() => window.__overviewDrawnAt, null, { polling: 20, timeout: WAIT_LIMIT_MS });
    return drawn.jsonValue();
  } finally {
    await context.close();
  }
}

async function testHostFigure(browser, collection) {
  const host = await startHost();
  try {
    mkdirSync(host.appConfig, { recursive: true });
    copyFileSync(collection.file, join(host.appConfig, 'tavori-learn.db'));
    const times = [];
    for (let round = 0; round < ROUNDS; round += 1) times.push(await overviewAfterLoad(browser, host));
    return { median: median(times), times };
  } finally {
    await host.stop();
  }
}

// ---------------------------------------------------------------- the real window, watched from outside

// The screen as xwd writes it: a header, a colour map, then rows of pixels. Every fourth pixel of every
// fourth row is kept, as 24-bit numbers.
function screenSample() {
  const result = spawnSync('xwd', ['-root', '-silent'], { maxBuffer: 64 * 1024 * 1024 });
  if (result.status !== 0) throw new Error(`xwd failed: ${result.stderr}`);
  const data = result.stdout;
  const headerSize = data.readUInt32BE(0);
  const width = data.readUInt32BE(16);
  const height = data.readUInt32BE(20);
  const bitsPerPixel = data.readUInt32BE(44);
  const bytesPerLine = data.readUInt32BE(48);
  const colours = data.readUInt32BE(76);
  if (bitsPerPixel !== 24 && bitsPerPixel !== 32) throw new Error(`the display has ${bitsPerPixel} bits per pixel; run it at 24-bit depth`);
  const bytesPerPixel = bitsPerPixel / 8;
  const start = headerSize + colours * 12;
  const pixels = [];
  for (let y = 0; y < height; y += 4) {
    for (let x = 0; x < width; x += 4) pixels.push(data.readUIntLE(start + y * bytesPerLine + x * bytesPerPixel, 3));
  }
  return pixels;
}

const share = (pixels, differs) => pixels.filter(differs).length / pixels.length;
const differenceShare = (a, b) => share(a, (pixel, index) => pixel !== b[index]);

const databaseIn = (home) => join(home, 'config/app.tavori.zirer/tavori-learn.db');

// On the disk before the launch: the system writing out gigabytes of a fresh copy slowed the start of the
// program itself (its window appeared 1.4 s later at 200k than on the empty file).
function copyToDisk(from, to) {
  copyFileSync(from, to);
  const file = openSync(to, 'r+');
  try {
    fsyncSync(file);
  } finally {
    closeSync(file);
  }
}

// The write-ahead log goes with the file: a program that was stopped leaves its last writes there.
function userFolders(collection) {
  const home = mkdtempSync(join(tmpdir(), 'tavori-startup-bench-'));
  for (const folder of ['home', 'config', 'data', 'cache', 'state']) mkdirSync(join(home, folder), { recursive: true });
  if (collection) {
    mkdirSync(join(home, 'config/app.tavori.zirer'), { recursive: true });
    copyToDisk(collection.file, databaseIn(home));
    if (existsSync(`${collection.file}-wal`)) copyToDisk(`${collection.file}-wal`, `${databaseIn(home)}-wal`);
  }
  return home;
}

// Starts the program in its own process group, so that its web processes end with it.
function startProgram(home) {
  const env = {
    ...process.env,
    HOME: join(home, 'home'),
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_STATE_HOME: join(home, 'state'),
  };
  return spawn(PROGRAM, [], { env, detached: true, stdio: 'ignore' });
}

async function stopProgram(child) {
  const ended = new Promise((done) => child.once('exit', done));
  try {
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    return;
  }
  await Promise.race([ended, sleep(10_000)]);
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    // already gone
  }
}

// From the launch: when the window appeared, when something other than its background was first drawn,
// and when the screen reached its final picture (still for 2.5 s).
async function watchWindow(collection) {
  const home = userFolders(collection);
  try {
    return await watchStart(home);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}

async function watchStart(home) {
  const before = screenSample();
  const launched = performance.now();
  const child = startProgram(home);
  const samples = [];
  try {
    let lastChange = 0;
    let appearedAt = null;
    let paintedAt = null;
    while (performance.now() - launched < WAIT_LIMIT_MS) {
      const pixels = screenSample();
      const at = performance.now() - launched;
      const previous = samples.at(-1);
      if (previous === undefined || differenceShare(pixels, previous.pixels) > 0) lastChange = at;
      samples.push({ at, pixels });
      if (appearedAt === null && differenceShare(pixels, before) > 0.05) appearedAt = samples.length - 1;
      if (appearedAt !== null && paintedAt === null && differenceShare(pixels, samples[appearedAt].pixels) > 0.002) paintedAt = at;
      if (paintedAt !== null && at - lastChange > STILL_MS) break;
      if (appearedAt !== null && paintedAt === null && at - samples[appearedAt].at > NEVER_PAINTED_MS) break;
    }
  } finally {
    await stopProgram(child);
  }
  const appeared = samples.find((sample) => differenceShare(sample.pixels, before) > 0.05);
  if (appeared === undefined) return { appeared: null, painted: null, settled: null };
  // The web view draws nothing in the sample the window appears in (its web process is still starting),
  // so the window as it first appeared is its empty background.
  const painted = samples.find((sample) => sample.at > appeared.at && differenceShare(sample.pixels, appeared.pixels) > 0.002);
  if (painted === undefined) return { appeared: appeared.at, painted: null, settled: null };
  const final = samples.at(-1).pixels;
  let settled = samples.length - 1;
  while (settled > 0 && differenceShare(samples[settled - 1].pixels, final) <= 0.01) settled -= 1;
  return { appeared: appeared.at, painted: painted.at, settled: samples[settled].at };
}

// Every round starts on the file as the program left it after one start of its own: a collection from before
// the kept rows gains them at its first open, once, as a learner's file does at the first start of a new
// version; the test host's later rounds open that file too. That first start is timed apart.
async function windowFigure(collection) {
  let first = null;
  let opened = null;
  if (collection) {
    opened = userFolders(collection);
    first = await watchStart(opened);
  }
  const runs = [];
  try {
    for (let round = 0; round < ROUNDS; round += 1) runs.push(await watchWindow(opened ? { file: databaseIn(opened) } : null));
  } finally {
    if (opened) rmSync(opened, { recursive: true, force: true });
  }
  const all = (key) => runs.map((run) => run[key]);
  const complete = runs.every((run) => run.settled !== null);
  return { runs, first, median: complete ? median(all('settled')) : null };
}

// ---------------------------------------------------------------- collections and the report

async function mixed(folder, cards) {
  const file = join(folder, `mixed-${cards}.db`);
  const media = join(folder, `mixed-${cards}-media`);
  if (!existsSync(file)) {
    const started = performance.now();
    await makeMixedCollection(file, { cards, reviews: cards * 20, media });
    console.log(`built ${file} in ${((performance.now() - started) / 1000).toFixed(0)} s`);
  }
  return { file, media };
}

const results = [];
function check(name, value, limit, detail) {
  const result = { name, value, limit, detail, ok: value !== null && value <= limit, load: load() };
  results.push(result);
  console.log(line(result));
}
const line = ({ name, value, limit, detail, ok, load: at }) =>
  `${ok ? 'ok  ' : 'MISS'} ${name}: ${value === null ? 'none' : value.toFixed(2)} (target <= ${limit}; ${detail}; load ${at})`;

async function main() {
  const kept = values.collections !== undefined;
  const work = kept ? values.collections : mkdtempSync(join(tmpdir(), 'tavori-startup-bench-'));
  mkdirSync(work, { recursive: true });
  const emptyFile = join(work, `startup-empty-${process.pid}.db`);
  rmSync(emptyFile, { force: true });
  const empty = { file: makeCollection(emptyFile, { cards: 0, reviews: 0, decks: 0, now: new Date().toISOString() }) };
  const sizes = [];
  for (const cards of SIZES) sizes.push({ label: `${cards / 1000}k/${(cards * 20) / 1_000_000}M`, ...(await mixed(work, cards)) });
  try {
    if (values.window) await windowFigures(empty, sizes);
    else await testHostFigures(empty, sizes);
  } finally {
    rmSync(emptyFile, { force: true });
    if (!kept) rmSync(work, { recursive: true, force: true });
  }
  console.log('');
  for (const result of results) console.log(line(result));
  process.exitCode = results.every((result) => result.ok) ? 0 : 1;
}

async function testHostFigures(empty, sizes) {
  const browser = await launchBrowser();
  try {
    const baseline = await testHostFigure(browser, empty);
    console.log(`empty: page load to overview drawn ${format(baseline.median)} (${baseline.times.map(format).join(', ')})`);
    for (const size of sizes) {
      const measured = await testHostFigure(browser, size);
      const detail = `${format(measured.median)} (${measured.times.map(format).join(', ')}) vs ${format(baseline.median)} empty`;
      check(`${size.label} test host, page load to overview drawn (x empty)`, measured.median / baseline.median, TARGET_RATIO, detail);
    }
  } finally {
    await browser.close();
  }
}

const describeRuns = (runs) =>
  runs.map((run) => `window ${run.appeared === null ? '-' : format(run.appeared)}, first paint ${run.painted === null ? '-' : format(run.painted)}, screen ${run.settled === null ? '-' : format(run.settled)}`).join('; ');

async function windowFigures(empty, sizes) {
  if (!process.env.DISPLAY) throw new Error('no display: run the window figures under xvfb-run');
  if (!existsSync(PROGRAM)) throw new Error(`the program is missing at ${PROGRAM}: build first`);
  const first = await windowFigure(null);
  const firstPaint = first.runs.map((run) => (run.painted === null ? Infinity : run.painted - run.appeared));
  const firstPaintMedian = median(firstPaint);
  check('first start, window appearing to first paint (ms)', Number.isFinite(firstPaintMedian) ? firstPaintMedian : null, FIRST_PAINT_LIMIT_MS, describeRuns(first.runs));
  const baseline = await windowFigure(empty);
  console.log(`empty: launch to first screen ${baseline.median === null ? 'never drawn' : format(baseline.median)} (${describeRuns(baseline.runs)})`);
  for (const size of sizes) {
    const measured = await windowFigure(size);
    console.log(`${size.label}: the copy's first start, before the rounds: ${describeRuns([measured.first])}`);
    const ratio = measured.median === null || baseline.median === null ? null : measured.median / baseline.median;
    const detail = `${measured.median === null ? 'never drawn' : format(measured.median)} vs ${baseline.median === null ? 'never drawn' : format(baseline.median)} empty; ${describeRuns(measured.runs)}`;
    check(`${size.label} window, launch to first screen (x empty)`, ratio, TARGET_RATIO, detail);
  }
}

await main();
