// The window events that tell the open views about changed data: which flows send them, which views
// follow them, and the learn page following the moment a deck's next card becomes due.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { eventually, eventuallyEqual, openPage, sql, startHost, useBrowser } from './harness.mjs';
import { shoot } from './screenshots.mjs';
import { afterReload, finishOnboarding } from './settings-steps.mjs';

const browser = useBrowser();

const REVIEW_SAVED = 'tavori-learn:review-saved';
const CONTENT_CHANGED = 'tavori-learn:content-changed';
const CREATED = '2025-01-01T08:00:00.000Z';

async function addDeck(page, id, name) {
  await sql(page, 'INSERT INTO decks (id, name, created_at) VALUES ($1, $2, $3)', [id, name, CREATED]);
}

async function addCard(page, id, deckId, front, { nextReviewAt = null, fsrsState = null } = {}) {
  await sql(
    page,
    "INSERT INTO cards (id, deck_id, front, back, created_at, next_review_at, fsrs_state) VALUES ($1, $2, $3, 'Antwort', $4, $5, $6)",
    [id, deckId, front, CREATED, nextReviewAt, fsrsState],
  );
}

// An English page past the first-run screen, at a width that shows the right panel.
async function openApp(host, { theme = 'dark' } = {}) {
  const opened = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 1000 });
  await finishOnboarding(opened.page);
  if (theme === 'light') await sql(opened.page, "UPDATE app_settings SET theme = 'light' WHERE id = 1");
  return opened;
}

async function reloadApp(page) {
  await afterReload(page, page.reload());
}

// Every event of the two kinds the page sends from now on, in order, as a listener in the page hears it.
async function listenForDataEvents(page) {
  await page.evaluate((names) => {
    window.heardDataEvents = [];
    for (const name of names) window.addEventListener(name, () => window.heardDataEvents.push(name));
  }, [REVIEW_SAVED, CONTENT_CHANGED]);
}

const heard = (page) => page.evaluate(() => window.heardDataEvents);

async function rateFirstCard(page, rating) {
  const session = page.getByTestId('review-session');
  await session.getByRole('button', { name: 'Show answer' }).click();
  await session.locator(`[data-rating="${rating}"]`).click();
}

test('a rating, a card written in the editor, a deck deletion and a CSV import each send their event once', async () => {
  const host = await startHost();
  try {
    const { page, errors } = await openApp(host);
    await addDeck(page, 'bio', 'Biology');
    await addCard(page, 'bio-1', 'bio', 'What is osmosis?');
    await reloadApp(page);
    await listenForDataEvents(page);
    const weekly = page.getByTestId('weekly-progress');
    await weekly.getByText('No learning data yet').waitFor();

    await page.getByTestId('overview-deck').filter({ hasText: 'Biology' }).click();
    await rateFirstCard(page, 3);
    await page.getByText('Session complete').waitFor();
    assert.deepEqual(await heard(page), [REVIEW_SAVED]);
    // The chart beside the due list and the calendar shows the new review without waiting for a focus.
    await weekly.getByTestId('progress-line').waitFor({ state: 'attached' });
    await page.getByTestId('study-calendar').locator('[data-today="true"][data-reviews="1"]').waitFor();

    await page.locator('nav button[data-section="decks"]').click();
    const ungrouped = page.getByRole('region', { name: 'No subject area', exact: true });
    await ungrouped.getByRole('button', { expanded: false }).click();
    await ungrouped.getByRole('button', { name: 'Open' }).click();
    await page.getByRole('heading', { name: 'Biology' }).waitFor();
    await page.locator('main').getByRole('button', { name: 'New card', exact: true }).click();
    const editor = page.getByRole('dialog', { name: 'New card' });
    await editor.locator('textarea').first().fill('What is diffusion?');
    await editor.locator('textarea').nth(1).fill('Spreading out');
    await editor.getByRole('button', { name: 'Create card & continue' }).click();
    await eventuallyEqual(async () => (await sql(page, 'SELECT COUNT(*) AS n FROM cards'))[0].n, 2);
    await page.keyboard.press('Escape');
    await editor.waitFor({ state: 'detached' });
    assert.deepEqual(await heard(page), [REVIEW_SAVED, CONTENT_CHANGED]);

    await page.getByRole('button', { name: 'Back to decks' }).click();
    const collapsed = ungrouped.getByRole('button', { expanded: false });
    if ((await collapsed.count()) > 0) await collapsed.click();
    page.once('dialog', (dialog) => void dialog.accept());
    await ungrouped.getByRole('button', { name: 'Delete deck' }).click();
    await eventuallyEqual(async () => (await sql(page, 'SELECT COUNT(*) AS n FROM decks'))[0].n, 0);
    await eventuallyEqual(() => heard(page), [REVIEW_SAVED, CONTENT_CHANGED, CONTENT_CHANGED]);
    await page.getByTestId('next-due-list').getByText('All done').waitFor();

    const file = join(host.folders.home, 'cards.csv');
    // Its first line is blank: the header's line still tells the delimiter.
    writeFileSync(file, '\ndeck;front;back\nChemistry;What is an atom?;The smallest unit\n');
    await host.scriptDialogs({ open: [file] });
    await page.locator('nav button[data-section="settings"]').click();
    await page.getByRole('button', { name: 'Open import' }).click();
    const dialog = page.getByTestId('import-export-dialog');
    await dialog.getByRole('button', { name: 'Choose file' }).click();
    await dialog.getByRole('button', { name: 'Import 1 card' }).click();
    await dialog.getByTestId('import-export-success').waitFor();
    assert.deepEqual(await heard(page), [REVIEW_SAVED, CONTENT_CHANGED, CONTENT_CHANGED, CONTENT_CHANGED]);
    await page.getByTestId('next-due-list').getByText('What is an atom?').waitFor();
    assert.deepEqual(errors, []);
  } finally {
    await host.stop();
  }
});

test('a cloze edit that deletes a card reviewed today takes its review out of the right panel at once', async () => {
  const host = await startHost();
  try {
    const { page, errors } = await openApp(host);
    await addDeck(page, 'geo', 'Geography');
    await sql(
      page,
      "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ('n1', 'geo', 'cloze', $1, $2, $2)",
      [JSON.stringify({ text: '{{c1::Paris}} is the capital of {{c2::France}}.' }), CREATED],
    );
    for (const [id, key, front] of [
      ['geo-1', 'cloze:c1', '`[…]` is the capital of France.'],
      ['geo-2', 'cloze:c2', 'Paris is the capital of `[…]`.'],
    ]) {
      await sql(
        page,
        "INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES ($1, 'geo', $2, 'Paris is the capital of France.', $3, 'n1', $4)",
        [id, front, CREATED, key],
      );
    }
    const now = new Date().toISOString();
    await sql(
      page,
      "INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) VALUES ('r1', 'geo-2', 3, $1, $1, 0, 1, '{}')",
      [now],
    );
    await reloadApp(page);
    const calendar = page.getByTestId('study-calendar');
    const weekly = page.getByTestId('weekly-progress');
    await calendar.locator('[data-today="true"][data-reviews="1"]').waitFor();
    await weekly.getByTestId('progress-line').waitFor({ state: 'attached' });

    await page.locator('nav button[data-section="decks"]').click();
    const ungrouped = page.getByRole('region', { name: 'No subject area', exact: true });
    await ungrouped.getByRole('button', { expanded: false }).click();
    await ungrouped.getByRole('button', { name: 'Open' }).click();
    await page.getByRole('option').filter({ hasText: 'capital' }).click();
    await page.getByTestId('learning-item-view').getByRole('button', { name: 'Edit' }).click();
    const editor = page.getByRole('dialog', { name: 'Edit card' });
    await editor.getByLabel('Cloze text', { exact: true }).fill('{{c1::Paris}} is the capital of France.');
    await editor.getByRole('button', { name: 'Save changes · Ctrl+Enter' }).click();
    await editor.waitFor({ state: 'detached' });
    await eventuallyEqual(() => sql(page, 'SELECT COUNT(*) AS n FROM reviews'), [{ n: 0 }]);

    // The panel beside the deck follows without a rating, a focus or a reload.
    await calendar.locator('[data-today="true"]:not([data-reviews])').waitFor();
    await weekly.getByText('No learning data yet').waitFor();
    assert.deepEqual(errors, []);
  } finally {
    await host.stop();
  }
});

test('the overview, the right panel, the decks list and the statistics reload on the events they follow', async () => {
  const host = await startHost();
  try {
    const { page, errors } = await openApp(host);
    await addDeck(page, 'bio', 'Biology');
    await addCard(page, 'bio-1', 'bio', 'What is osmosis?');
    await reloadApp(page);
    await page.getByTestId('overview-deck').filter({ hasText: 'Biology' }).waitFor();

    // Rows written behind the page's back, then announced as the page's own flows announce them.
    await addDeck(page, 'chem', 'Chemistry');
    await addCard(page, 'chem-1', 'chem', 'What is an atom?');
    await page.evaluate((name) => window.dispatchEvent(new Event(name)), CONTENT_CHANGED);
    await page.getByTestId('overview-deck').filter({ hasText: 'Chemistry' }).waitFor();
    await eventuallyEqual(() => page.getByTestId('next-due-count').textContent(), '2');

    const now = new Date().toISOString();
    await sql(
      page,
      "INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) VALUES ('r1', 'bio-1', 3, $1, $1, 0, 1, '{}')",
      [now],
    );
    await sql(page, 'UPDATE cards SET next_review_at = $1 WHERE id = $2', [new Date(Date.now() + 86_400_000).toISOString(), 'bio-1']);
    await page.evaluate((name) => window.dispatchEvent(new Event(name)), REVIEW_SAVED);
    await page.getByTestId('weekly-progress').getByTestId('progress-line').waitFor({ state: 'attached' });
    await page.getByTestId('study-calendar').locator('[data-today="true"][data-reviews="1"]').waitFor();
    await eventuallyEqual(() => page.getByTestId('next-due-list').getByTestId('next-due-card').first().textContent(), 'ChemistryWhat is an atom?Now');

    await page.locator('nav button[data-section="statistics"]').click();
    await page.getByTestId('statistics-summary').waitFor();
    await addCard(page, 'chem-2', 'chem', 'What is a molecule?');
    await sql(
      page,
      "INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) VALUES ('r2', 'chem-1', 3, $1, $1, 0, 1, '{}')",
      [now],
    );
    await page.evaluate((name) => window.dispatchEvent(new Event(name)), REVIEW_SAVED);
    await eventually(async () => assert.match(await page.getByTestId('statistics-summary').textContent(), /^2Reviews/));

    await page.locator('nav button[data-section="decks"]').click();
    await page.getByText('2 decks', { exact: true }).first().waitFor();
    await addDeck(page, 'hist', 'History');
    await page.evaluate((name) => window.dispatchEvent(new Event(name)), CONTENT_CHANGED);
    await page.getByText('3 decks', { exact: true }).first().waitFor();
    assert.deepEqual(errors, []);
  } finally {
    await host.stop();
  }
});

test('the learn page offers a deck for study from the moment its next card becomes due', async () => {
  const host = await startHost();
  try {
    const { page, errors } = await openApp(host);
    // The page's clock runs as usual but can be moved on; the database keeps the host's own time.
    await page.clock.install();
    await addDeck(page, 'bio', 'Biology');
    const due = new Date(Date.now() + 10 * 60_000).toISOString();
    const state = JSON.stringify({ due, stability: 1, difficulty: 5, elapsed_days: 0, scheduled_days: 0, reps: 1, lapses: 0, learning_steps: 1, state: 1, last_review: CREATED });
    await addCard(page, 'bio-1', 'bio', 'What is osmosis?', { nextReviewAt: due, fsrsState: state });
    await reloadApp(page);
    await page.locator('nav button[data-section="learn"]').click();
    const deck = page.getByTestId('learn-deck').filter({ hasText: 'Biology' });
    const later = deck.getByRole('button', { name: 'Later' });
    await later.waitFor();
    assert.equal(await later.isDisabled(), true);

    // The moment comes: due for the database now, and ten minutes on for the page.
    await sql(page, 'UPDATE cards SET next_review_at = $1 WHERE id = $2', [new Date(Date.now() - 1_000).toISOString(), 'bio-1']);
    await page.clock.fastForward('10:01');
    await deck.getByRole('button', { name: 'Study now' }).waitFor();
    assert.equal(await deck.getByRole('button', { name: 'Study now' }).isEnabled(), true);
    assert.equal(await deck.getByTestId('learn-deck-next-due').textContent(), 'Jetzt');
    await shoot(page, 'learn-deck-due');
    assert.deepEqual(errors, []);
  } finally {
    await host.stop();
  }
});

test('a cloze card\'s front reads as the same plain text in the due list and among the problem cards', async () => {
  const host = await startHost();
  try {
    const { page, errors } = await openApp(host);
    await addDeck(page, 'bio', 'Biology');
    const lastReview = new Date(Date.now() - 3_600_000).toISOString();
    const state = JSON.stringify({ due: lastReview, stability: 2, difficulty: 6, elapsed_days: 0, scheduled_days: 0, reps: 3, lapses: 1, learning_steps: 0, state: 3, last_review: lastReview });
    await addCard(page, 'cloze-1', 'bio', 'Die `[…]` ist die **kleinste** Einheit', { nextReviewAt: lastReview, fsrsState: state });
    await sql(
      page,
      "INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) VALUES ('r1', 'cloze-1', 1, $1, $1, 2, 3, '{}')",
      [lastReview],
    );
    await reloadApp(page);
    const plain = 'Die […] ist die kleinste Einheit';
    await page.getByTestId('next-due-list').getByText(plain, { exact: true }).waitFor();
    await page.locator('nav button[data-section="statistics"]').click();
    await page.getByTestId('problem-card').getByText(plain, { exact: true }).waitFor();
    await shoot(page, 'statistics-problem-cards');
    assert.deepEqual(errors, []);
  } finally {
    await host.stop();
  }
});
