// The overview, the right panel, the learn page and the statistics page on a seeded collection, at a fixed
// moment in Berlin: noon on Sunday, 15 June 2025. The host and the browser share the time zone.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { eventuallyEqual, eventuallyMatch, sql, startHost, useBrowser } from './harness.mjs';
import { solidPng } from './png.mjs';

process.env.TZ = 'Europe/Berlin';
const NOW = new Date('2025-06-15T10:00:00.000Z');
// Screenshots for a person to look at, taken only when a folder is named.
const screenshots = process.env.TZ_SCREENSHOTS;

const browser = useBrowser();

function state({ stability, lastReview, lapses = 0, due }) {
  return JSON.stringify({
    due,
    stability,
    difficulty: 5,
    elapsed_days: 0,
    scheduled_days: 1,
    reps: 3,
    lapses,
    learning_steps: 0,
    state: 2,
    last_review: lastReview,
  });
}

const DECKS = [
  ['bio', 'Biologie'],
  ['chem', 'Chemie'],
  ['hist', 'Geschichte'],
  ['phys', 'Physik'],
  ['math', 'Mathematik'],
  ['empty', 'Leer'],
];

// [id, deck, front, created, next review, state]
const CARDS = [
  ['phys-1', 'phys', 'Was ist Kraft?', '2025-05-01T08:00:00.000Z', null, null],
  ['bio-1', 'bio', 'Was ist Osmose?', '2025-06-01T08:00:00.000Z', null, null],
  ['bio-2', 'bio', 'Was ist eine Zelle?', '2025-06-01T08:00:00.000Z', '2025-06-14T10:00:00.000Z',
    state({ stability: 3, lastReview: '2025-06-15T09:00:00.000Z', due: '2025-06-14T10:00:00.000Z' })],
  ['bio-3', 'bio', 'Was ist ein Gen?', '2025-06-01T08:00:00.000Z', '2025-06-15T10:01:30.000Z',
    state({ stability: 0.5, lastReview: '2025-06-10T12:00:00.000Z', due: '2025-06-15T10:01:30.000Z' })],
  ['chem-1', 'chem', 'Was ist ein Atom?', '2025-06-01T08:00:00.000Z', '2025-06-15T11:30:00.000Z',
    state({ stability: 40, lastReview: '2025-06-14T12:00:00.000Z', lapses: 2, due: '2025-06-15T11:30:00.000Z' })],
  ['hist-1', 'hist', 'Wann fiel die Mauer?', '2025-06-01T08:00:00.000Z', '2025-06-16T16:00:00.000Z',
    state({ stability: 40, lastReview: '2025-06-14T12:00:00.000Z', due: '2025-06-16T16:00:00.000Z' })],
  ['math-1', 'math', 'Was ist Pi?', '2025-06-01T08:00:00.000Z', '2025-06-20T08:00:00.000Z',
    state({ stability: 40, lastReview: '2025-06-14T12:00:00.000Z', due: '2025-06-20T08:00:00.000Z' })],
];

// [card, rating, reviewed]: twice today, then yesterday, the day before and the 10th.
const REVIEWS = [
  ['bio-2', 3, '2025-06-15T09:00:00.000Z'],
  ['bio-2', 1, '2025-06-15T08:00:00.000Z'],
  ['bio-2', 4, '2025-06-14T12:00:00.000Z'],
  ['bio-3', 3, '2025-06-13T12:00:00.000Z'],
  ['bio-3', 2, '2025-06-10T12:00:00.000Z'],
];

async function seed(page) {
  for (const [id, name] of DECKS) {
    await sql(page, "INSERT INTO decks (id, name, created_at) VALUES ($1, $2, '2025-01-01T00:00:00.000Z')", [id, name]);
  }
  for (const [id, deck, front, created, next, fsrs] of CARDS) {
    await sql(
      page,
      "INSERT INTO cards (id, deck_id, front, back, created_at, next_review_at, fsrs_state) VALUES ($1, $2, $3, 'Antwort', $4, $5, $6)",
      [id, deck, front, created, next, fsrs],
    );
  }
  for (const [index, [card, rating, at]] of REVIEWS.entries()) {
    await sql(
      page,
      "INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) VALUES ($1, $2, $3, $4, $4, 2, 2, '{}')",
      [`review-${index}`, card, rating, at],
    );
  }
  // Physik has its cover file; the file of Chemie's cover is missing.
  await sql(page, "UPDATE decks SET cover_path = 'deck-covers/physik.png', cover_mime_type = 'image/png' WHERE id = 'phys'");
  await sql(page, "UPDATE decks SET cover_path = 'deck-covers/missing.png', cover_mime_type = 'image/png' WHERE id = 'chem'");
  await sql(page, "UPDATE app_settings SET onboarding_completed = 1, language = 'en' WHERE id = 1");
}

async function openSeededApp(host) {
  mkdirSync(join(host.appData, 'deck-covers'), { recursive: true });
  writeFileSync(join(host.appData, 'deck-covers', 'physik.png'), solidPng(1, 1));
  const context = await browser().newContext({ locale: 'en-US', timezoneId: 'Europe/Berlin', viewport: { width: 1440, height: 1000 } });
  await context.clock.setFixedTime(NOW);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  await page.goto(host.url);
  await page.getByTestId('onboarding').waitFor();
  await seed(page);
  await page.reload();
  await page.getByTestId('app-frame').waitFor();
  return { context, page, errors };
}

// The sections scroll inside the frame, so a tall window shows a whole page at once.
async function screenshot(page, name) {
  if (!screenshots) return;
  const viewport = page.viewportSize();
  await page.setViewportSize({ width: viewport.width, height: 1900 });
  await page.screenshot({ path: `${screenshots}/${name}` });
  await page.setViewportSize(viewport);
}

const texts = (locator) => locator.allInnerTexts();
const tile = (page, label) => page.getByTestId('today-summary').locator('div.rounded-2xl', { hasText: label });

test('overview, right panel, learn page and statistics show the seeded collection', async () => {
  const host = await startHost();
  try {
    const { context, page, errors } = await openSeededApp(host);

    // Overview: three due cards, two reviews today, 3 of 5 successful, a streak of three days.
    await page.getByText('3 due cards are waiting for you').waitFor();
    await eventuallyMatch(() => tile(page, 'Due cards').innerText(), /3\s+Ready to study/);
    await eventuallyMatch(() => tile(page, 'Studied today').innerText(), /2\s+4% of daily goal/);
    await eventuallyMatch(() => tile(page, 'Accuracy').innerText(), /60 %/);
    await eventuallyMatch(() => tile(page, 'Study streak').innerText(), /3 days\s+Keep it up/);
    await eventuallyEqual(() => page.getByTestId('daily-goal-percent').innerText(), '4 %');
    await eventuallyEqual(() => page.getByRole('progressbar', { name: 'Daily goal' }).getAttribute('aria-valuenow'), '4');

    // Four decks at most, by their soonest card; an empty deck is never listed.
    const deckTiles = page.getByTestId('overview-deck');
    await eventuallyEqual(() => deckTiles.count(), 4);
    const deckNames = async () => (await texts(deckTiles)).map((text) => text.split('\n').find((line) => DECKS.some(([, name]) => name === line)));
    await eventuallyEqual(deckNames, ['Physik', 'Biologie', 'Chemie', 'Geschichte']);
    await eventuallyMatch(() => deckTiles.nth(1).innerText(), /2 due[\s\S]*3 cards[\s\S]*Ready to study/);
    await eventuallyMatch(() => deckTiles.nth(3).innerText(), /1 card\n[\s\S]*All caught up/);
    const cover = deckTiles.nth(0).getByRole('img', { name: 'Physik' });
    await cover.waitFor();
    await eventuallyMatch(() => cover.getAttribute('src'), /^blob:/);
    await eventuallyEqual(() => cover.evaluate((image) => image.complete && image.naturalWidth), 1);
    assert.equal(await deckTiles.nth(2).locator('img').count(), 0);
    await eventuallyEqual(() => deckTiles.nth(2).locator('.animate-pulse').count(), 1);

    // German weekday labels in every language; 5 px for a day without reviews.
    const bars = page.getByTestId('week-activity').locator('[data-day]');
    await eventuallyEqual(async () => (await texts(bars)).map((text) => text.replace(/\s+/g, ' ').trim()), ['0 Mo', '1 Di', '0 Mi', '0 Do', '1 Fr', '1 Sa', '2 So']);
    await eventuallyEqual(() => bars.first().locator('div').evaluate((bar) => bar.style.height), '5px');
    await eventuallyEqual(() => bars.last().locator('div').evaluate((bar) => bar.style.height), '100px');

    // Right panel: never rated first, then due, then the card due in 90 seconds.
    const dueRows = page.getByTestId('next-due-card');
    await dueRows.first().waitFor();
    await eventuallyEqual(() => page.getByTestId('next-due-count').innerText(), '4');
    await eventuallyEqual(() => texts(page.getByTestId('next-due-time')), ['Now', 'Now', 'Now', 'in 2 min']);
    await eventuallyMatch(() => dueRows.nth(0).innerText(), /Physik\s+Was ist Kraft\?/);
    await eventuallyEqual(() => dueRows.locator('[data-tone]').evaluateAll((dots) => dots.map((dot) => dot.dataset.tone)), ['accent', 'accent', 'danger', 'warning']);

    // The weekly chart draws the days with reviews; today's accuracy is the badge.
    const progress = page.getByTestId('weekly-progress');
    await progress.getByTestId('progress-line').waitFor();
    await eventuallyMatch(() => progress.innerText(), /50 %/);
    await eventuallyEqual(() => progress.getByTestId('progress-area').count(), 1);

    // Calendar: June 2025 starts on a Sunday; the 13th to the 15th are the streak, the 10th a study day.
    const calendar = page.getByTestId('study-calendar');
    await eventuallyEqual(() => calendar.getByTestId('calendar-month').innerText(), 'June 2025');
    await eventuallyEqual(() => calendar.getByTestId('calendar-blank').count(), 42 - 30);
    await calendar.locator('[data-streak]').nth(2).waitFor();
    await eventuallyEqual(() => texts(calendar.locator('[data-streak]')), ['13', '14', '15']);
    await eventuallyEqual(() => calendar.locator('[data-today]').innerText(), '15');
    await eventuallyEqual(() => calendar.locator('[title="1 review"]').first().innerText(), '10');
    assert.equal(await calendar.getByRole('button', { name: 'Today' }).count(), 0);
    await calendar.getByRole('button', { name: 'Previous month' }).click();
    await eventuallyEqual(() => calendar.getByTestId('calendar-month').innerText(), 'May 2025');
    await calendar.getByRole('button', { name: 'Today' }).click();
    await eventuallyEqual(() => calendar.getByTestId('calendar-month').innerText(), 'June 2025');

    await screenshot(page, 'overview-page.png');

    // A deck tile opens its session; a saved rating refreshes the overview and the due list.
    await deckTiles.nth(0).click();
    await page.getByTestId('review-session').waitFor();
    await page.getByRole('button', { name: 'Show answer' }).click();
    await page.getByRole('button', { name: /^Good/ }).click();
    await page.getByRole('button', { name: 'Back to deck' }).click();
    await page.getByText('2 due cards are waiting for you').waitFor();
    await eventuallyMatch(() => tile(page, 'Studied today').innerText(), /3\s+6% of daily goal/);
    await page.waitForFunction(() => document.querySelector('[data-testid="next-due-card"]')?.textContent.includes('Osmose'));
    await eventuallyEqual(() => texts(page.getByTestId('next-due-time')), ['Now', 'Now', 'in 2 min', 'in 10 min']);

    // Learn page: every deck with cards, German next-due words, a disabled button without due cards.
    await page.locator('nav').getByRole('button', { name: 'Study' }).click();
    const learnDecks = page.getByTestId('learn-deck');
    await learnDecks.first().waitFor();
    await eventuallyEqual(() => learnDecks.count(), 5);
    await eventuallyEqual(() => texts(page.getByTestId('learn-deck-next-due')), ['Jetzt', 'in 10 Min.', 'in 2 Std.', 'in 2 Tagen', 'in 5 Tagen']);
    await eventuallyEqual(() => learnDecks.filter({ hasText: 'Chemie' }).getByRole('button', { name: 'Later' }).isDisabled(), true);
    await eventuallyEqual(() => learnDecks.filter({ hasText: 'Biologie' }).getByRole('button', { name: 'Study now' }).isEnabled(), true);
    await eventuallyMatch(() => page.getByTestId('daily-goal-ring').innerText(), /6 %\s+3 \/ 50[\s\S]*47 cards remaining/);
    await screenshot(page, 'learn-page.png');

    // Statistics: every section, from the seeded reviews and FSRS states.
    await page.locator('nav').getByRole('button', { name: 'Statistics' }).click();
    const status = page.getByTestId('learning-status');
    await status.waitFor();
    await eventuallyMatch(() => status.innerText(), /2 cards need attention/);
    await eventuallyEqual(() => status.getByRole('button', { name: 'Study now' }).count(), 1);
    const summary = () => page.getByTestId('statistics-summary').innerText();
    await eventuallyMatch(summary, /6\s+Reviews · 7 cards/);
    await eventuallyMatch(summary, /Streak · Record 3/);
    await eventuallyMatch(summary, /Library · 6 decks/);
    const forecast = () => page.getByTestId('forecast').innerText();
    await eventuallyMatch(forecast, /7\s+planned/);
    await eventuallyMatch(forecast, /Today: highest workload with 5 cards\./);
    await eventuallyMatch(() => page.getByTestId('rating-distribution').innerText(), /6\s+Reviews/);
    const problems = page.getByTestId('problem-card');
    await eventuallyEqual(async () => (await texts(problems)).map((text) => text.split('\n')[0]), ['Was ist ein Gen?', 'Was ist ein Atom?']);
    const health = page.getByTestId('deck-health');
    await eventuallyEqual(() => health.count(), 4);
    await eventuallyEqual(() => health.locator('[data-status]').evaluateAll((badges) => badges.map((badge) => badge.dataset.status)), [
      'attention',
      'stable',
      'new',
      'new',
    ]);

    await screenshot(page, 'statistics-page.png');
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});

test('the next-due list shows plain fronts and follows deleted and created cards', async () => {
  const host = await startHost();
  try {
    const context = await browser().newContext({ locale: 'en-US', viewport: { width: 1440, height: 900 } });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error));
    await page.goto(host.url);
    await page.getByTestId('onboarding').waitFor();
    await sql(page, "INSERT INTO decks (id, name, created_at) VALUES ('es', 'Spanisch', '2025-01-01T00:00:00.000Z')");
    const fronts = [
      ['es-1', 'Was heisst **Haus** auf _Spanisch_?', '2025-06-01T08:00:00.000Z'],
      ['es-2', '`la manzana` ist ein [Apfel](https://example.org)', '2025-06-02T08:00:00.000Z'],
    ];
    for (const [id, front, created] of fronts) {
      await sql(page, "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ($1, 'es', $2, 'Antwort', $3)", [id, front, created]);
    }
    await sql(page, "UPDATE app_settings SET onboarding_completed = 1, language = 'en' WHERE id = 1");
    await page.reload();
    await page.getByTestId('app-frame').waitFor();

    const list = page.getByTestId('next-due-list');
    const fronts_shown = () => list.getByTestId('next-due-card').locator('span.text-sm').allInnerTexts();
    const waitForFronts = (expected) =>
      page.waitForFunction(
        (wanted) =>
          JSON.stringify([...document.querySelectorAll('[data-testid="next-due-card"] span.text-sm')].map((span) => span.textContent)) ===
          JSON.stringify(wanted),
        expected,
      );
    await list.getByTestId('next-due-card').nth(1).waitFor();
    await eventuallyEqual(fronts_shown, ['Was heisst Haus auf Spanisch?', 'la manzana ist ein Apfel']);

    // Deleting a listed card drops it from the list.
    await page.locator('nav button[data-section="decks"]').click();
    const ungrouped = page.getByRole('region', { name: 'No subject area', exact: true });
    await ungrouped.getByRole('button', { expanded: false }).click();
    await ungrouped.getByRole('button', { name: 'Open' }).click();
    await page.getByRole('option').filter({ hasText: 'la manzana' }).click();
    page.once('dialog', (dialog) => void dialog.accept());
    await page.getByTestId('learning-item-view').getByRole('button', { name: 'Delete' }).click();
    await page.getByRole('option').filter({ hasText: 'la manzana' }).waitFor({ state: 'detached' });
    await waitForFronts(['Was heisst Haus auf Spanisch?']);

    // Cards made in the editor join it.
    await page.getByRole('button', { name: 'New card', exact: true }).click();
    const editor = page.getByTestId('card-editor-dialog');
    for (const [question, answer] of [
      ['Was heisst *Baum*?', 'el árbol'],
      ['Was heisst Hund?', 'el perro'],
    ]) {
      await editor.getByLabel('Question', { exact: true }).fill(question);
      await editor.getByLabel('Answer', { exact: true }).fill(answer);
      await editor.getByRole('button', { name: 'Create card & continue' }).click();
      await page.getByRole('option', { includeHidden: true }).filter({ hasText: question.replaceAll('*', '') }).waitFor();
    }
    await waitForFronts(['Was heisst Haus auf Spanisch?', 'Was heisst Baum?', 'Was heisst Hund?']);
    await eventuallyEqual(() => list.getByTestId('next-due-count').innerText(), '3');
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});
