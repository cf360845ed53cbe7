#!/usr/bin/env node
// How fast the real window answers a learner, against Chromium on the same page in the same run:
// "Show answer" until the rating buttons are drawn, a rating until the next card is drawn, and a key
// in the card editor until the letter is drawn. Real input (xdotool) on the virtual display; each step
// is timed from just before the input is sent to the frame after the page changed (requestAnimationFrame
// after the change, then a task, which runs once that frame is painted). Medians over --rounds steps
// (the first of each kind is a warm-up and not counted; keys get twice as many), at 1280x800 and 1920x1080.
//
//   xvfb-run -a -s "-screen 0 1920x1300x24" node bench/window/study-frames.mjs [--rounds 7] [--sizes 1280x800,1920x1080] [--full-look]
//
// Targets: "Show answer" <= 100 ms, rating to the next card <= 150 ms, a key <= 50 ms, each at most 2x
// Chromium's figure. Exit code 1 when a target is missed.
import { spawnSync } from 'node:child_process';
import { loadavg } from 'node:os';
import { parseArgs } from 'node:util';
import { chromium } from 'playwright-core';
import { By } from 'selenium-webdriver';
import { eventually, sql as pageSql, startHost } from '../../tests/e2e/harness.mjs';
import { startDriver } from '../../tests/window/window-driver.mjs';

const { values } = parseArgs({ options: { rounds: { type: 'string' }, sizes: { type: 'string' }, 'full-look': { type: 'boolean' } } });
// With --full-look the window draws the look it has on a GPU (the mark of software painting taken off).
const FULL_LOOK = values['full-look'] ?? false;
const ROUNDS = Number(values.rounds ?? 7);
const SIZES = (values.sizes ?? '1280x800,1920x1080').split(',').map((size) => size.split('x').map(Number));
const STEPS = [
  { name: 'reveal', label: '"Show answer" -> ratings drawn', target: 100 },
  { name: 'rate', label: 'rating -> next card drawn', target: 150 },
  { name: 'key', label: 'editor key -> letter drawn', target: 50 },
];
const CARDS = 40;
const DECK = { id: 'deck-bench', name: 'Capitals' };

const median = (numbers) => [...numbers].sort((a, b) => a - b)[Math.floor(numbers.length / 2)];
const load = () => loadavg()[0].toFixed(1);

function xdotool(...args) {
  const result = spawnSync('xdotool', args, { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`xdotool ${args.join(' ')}: ${result.stderr}`);
}

// Runs in the page: waits for the next input of the kind, then for the change, then for the frame.
function probeSource() {
  window.__frames = {
    arm(kind, changed) {
      window.__frames.result = null;
      const finish = () => requestAnimationFrame(() => setTimeout(() => (window.__frames.result = { endedAt: Date.now() }), 0));
      const check = new Function(`return (${changed})();`);
      window.addEventListener(
        kind === 'key' ? 'keydown' : 'mousedown',
        (event) => {
          if (kind === 'key') {
            event.target.addEventListener('input', finish, { once: true });
            return;
          }
          const observer = new MutationObserver(() => {
            if (!check()) return;
            observer.disconnect();
            finish();
          });
          observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
        },
        { capture: true, once: true },
      );
    },
  };
}

function seedStatements() {
  const at = '2026-01-01T08:00:00.000Z';
  const statements = [
    ['UPDATE app_settings SET onboarding_completed = 1, language = $1 WHERE id = 1', ['en']],
    ['INSERT INTO decks (id, name, description, created_at) VALUES ($1, $2, $3, $4)', [DECK.id, DECK.name, 'Countries and their capitals', at]],
  ];
  for (let index = 0; index < CARDS; index += 1) {
    const front = `What is the **capital** of country number ${index + 1}?`;
    const back = `It is *city ${index + 1}*, on the river \`R${index}\`.`;
    statements.push([
      'INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $5)',
      [`n-${index}`, DECK.id, 'basic', JSON.stringify({ front, back }), at],
    ]);
    statements.push([
      'INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES ($1, $2, $3, $4, $5, $6, $7)',
      [`c-${index}`, DECK.id, front, back, at, `n-${index}`, 'basic'],
    ]);
  }
  return statements;
}

// After the first start's onboarding is shown: the page has made its database and settings then.
async function seed(run) {
  for (const [query, args] of seedStatements()) await run(query, args);
}

const CHANGES = {
  reveal: `() => document.querySelector('[data-rating]') !== null`,
  rate: `() => { const view = document.querySelector('[data-testid="review-session"]'); return view !== null && view.dataset.cardId !== window.__frames.cardId && document.querySelector('[data-rating]') === null; }`,
  key: '() => true',
};

const screenPointScript = (css) => `(() => {
  const element = document.querySelector(${JSON.stringify(css)});
  if (!element || element.getBoundingClientRect().width === 0) return null;
  const box = element.getBoundingClientRect();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, chromeTop: window.outerHeight - window.innerHeight,
           screenX: window.screenX, screenY: window.screenY, size: window.innerWidth + 'x' + window.innerHeight };
})()`;

// The same steps in either browser; `browser` evaluates expressions and knows where the page is on the screen.
async function measureSteps(browser) {
  const figures = { reveal: [], rate: [], key: [] };
  const timed = async (kind, send) => {
    await browser.evaluate(
      `window.__frames.cardId = document.querySelector('[data-testid="review-session"]')?.dataset.cardId; ` +
        `window.__frames.arm(${JSON.stringify(kind)}, ${JSON.stringify(CHANGES[kind])}); null`,
    );
    const sentAt = Date.now();
    send();
    const result = await eventually(async () => {
      const value = await browser.evaluate('window.__frames.result');
      if (!value) throw new Error(`no frame after ${kind}`);
      return value;
    });
    return result.endedAt - sentAt;
  };
  const pointAt = async (css) => {
    const { x, y } = await eventually(async () => {
      const point = await browser.screenPoint(css);
      if (!point) throw new Error(`nothing shown for ${css}`);
      return point;
    });
    xdotool('mousemove', String(x), String(y));
    return () => xdotool('click', '1');
  };
  const settle = () => browser.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 150))))');

  await browser.evaluate(`(${probeSource})(); null`);
  await (await pointAt('[data-testid="overview-deck"]'))();
  for (let round = 0; round <= ROUNDS; round += 1) {
    await settle();
    const reveal = await timed('reveal', await pointAt('[data-slot="session-actions"] button'));
    await settle();
    const rate = await timed('rate', await pointAt('[data-rating="3"]'));
    if (round === 0) continue;
    figures.reveal.push(reveal);
    figures.rate.push(rate);
  }
  await browser.openEditor();
  await browser.evaluate(`(${probeSource})(); null`);
  await (await pointAt('[data-testid="card-editor-dialog"] textarea'))();
  const letters = 'abcdefghijklmnopqrstuvwxyz';
  for (let round = 0; round <= ROUNDS * 2; round += 1) {
    await settle();
    const key = await timed('key', () => xdotool('key', letters[round % letters.length]));
    if (round > 0) figures.key.push(key);
  }
  return figures;
}

async function inWindow(width, height) {
  const driver = await startDriver();
  try {
    const window = await driver.open();
    await window.session.manage().window().setRect({ x: 0, y: 0, width, height });
    await window.button('Start TAVORI Zirer');
    await seed((query, args) => window.sql(query, args));
    await window.script('location.reload()');
    await window.find('[data-testid="overview-deck"]');
    if (FULL_LOOK) await window.script('delete document.documentElement.dataset.renderer');
    const renderer = await window.script('return document.documentElement.dataset.renderer ?? "full look"');
    let size;
    const figures = await measureSteps({
      evaluate: (expression) => window.run(`async () => await eval(${JSON.stringify(expression)})`),
      screenPoint: async (css) => {
        const point = await window.script(`return ${screenPointScript(css)}`);
        if (!point) return null;
        const rect = await window.session.manage().window().getRect();
        size = point.size;
        return { x: Math.round(rect.x + point.x), y: Math.round(rect.y + point.y) };
      },
      openEditor: async () => {
        await (await window.find('nav button[data-section="decks"]')).click();
        await window.find('main[data-section="decks"] section');
        for (const collapsed of await window.session.findElements(By.css('main button[aria-expanded="false"]'))) await collapsed.click();
        await window.click('Open');
        await window.click('New card');
        await window.find('[data-testid="card-editor-dialog"] textarea');
      },
    });
    await window.close();
    return { figures, size, renderer };
  } finally {
    await driver.stop();
  }
}

async function inChromium(width, height, viewport) {
  const host = await startHost();
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: false,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', `--window-size=${width},${height + 200}`, '--window-position=0,0'],
  });
  try {
    const context = await browser.newContext({ locale: 'en-US', viewport });
    context.setDefaultTimeout(180_000);
    const page = await context.newPage();
    await page.goto(host.url);
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).waitFor();
    await seed((query, args) => pageSql(page, query, args));
    await page.reload();
    await page.getByTestId('overview-deck').first().waitFor();
    let size;
    const figures = await measureSteps({
      evaluate: (expression) => page.evaluate(expression),
      screenPoint: async (css) => {
        const point = await page.evaluate(screenPointScript(css));
        if (!point) return null;
        size = point.size;
        return { x: Math.round(point.screenX + point.x), y: Math.round(point.screenY + point.chromeTop + point.y) };
      },
      openEditor: async () => {
        await page.locator('nav button[data-section="decks"]').click();
        await page.locator('main[data-section="decks"] section').first().waitFor();
        for (const collapsed of await page.locator('main button[aria-expanded="false"]').all()) await collapsed.click();
        await page.getByRole('button', { name: 'Open', exact: true }).first().click();
        await page.getByRole('button', { name: 'New card' }).first().click();
        await page.locator('[data-testid="card-editor-dialog"] textarea').first().waitFor();
      },
    });
    return { figures, size };
  } finally {
    await browser.close();
    await host.stop();
  }
}

let missed = false;
for (const [width, height] of SIZES) {
  const webkit = await inWindow(width, height);
  const [innerWidth, innerHeight] = webkit.size.split('x').map(Number);
  const other = await inChromium(width, height, { width: innerWidth, height: innerHeight });
  console.log(`window ${webkit.size} (${webkit.renderer}), Chromium ${other.size}, load ${load()}`);
  for (const step of STEPS) {
    const ours = median(webkit.figures[step.name]);
    const theirs = median(other.figures[step.name]);
    const worst = Math.max(...webkit.figures[step.name]);
    const ratio = ours / Math.max(theirs, 1);
    const pass = ours <= step.target && ratio <= 2;
    missed ||= !pass;
    console.log(
      `  ${step.label.padEnd(32)} window ${String(ours).padStart(5)} ms (worst ${String(worst).padStart(5)})  ` +
        `Chromium ${String(theirs).padStart(4)} ms  ${ratio.toFixed(2)}x  target <= ${step.target} ms and <= 2x: ${pass ? 'pass' : 'miss'}`,
    );
  }
}
process.exit(missed ? 1 : 0);
