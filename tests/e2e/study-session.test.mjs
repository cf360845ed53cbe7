// A review session over a deck holding cards of all six types, against the real host and database.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { addPlatformToPage, eventually, eventuallyEqual, openPage, sql, startHost, useBrowser, WAIT_LIMIT_MS } from './harness.mjs';
import { blocksPng } from './png.mjs';

const MINUTE = 60_000;
const DECK = { id: 'deck-study', name: 'Biology basics' };
// Set to a folder to keep a picture of a few revealed cards.
const screenshotFolder = process.env.TZ_STUDY_SCREENSHOTS;

const TEXTS = {
  en: { showAnswer: 'Show answer', checkAnswer: 'Check answer', answer: 'Answer', saveFailed: 'The rating could not be saved.' },
  de: {
    showAnswer: 'Antwort anzeigen',
    checkAnswer: 'Antwort prüfen',
    answer: 'Antwort',
    saveFailed: 'Die Bewertung konnte nicht gespeichert werden.',
  },
};

const browser = useBrowser();

async function invoke(page, name, args) {
  return page.evaluate(({ name, args }) => window.TavoriPlatform.invoke(name, args), { name, args });
}

function storeImage(host, name) {
  const folder = join(host.appData, 'media');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, name), blocksPng(480, 320));
  return `media/${name}`;
}

/** The deck and its notes, written the way the page writes them: settings and deck by SQL, notes by the host's commands. */
async function seedDeck(page, host) {
  const databasePath = join(host.appConfig, 'tavori-learn.db');
  const createdAt = '2025-01-01T08:00:00.000Z';
  const variantNote = (name, noteId, contentJson, variants, extra = {}) =>
    invoke(page, name, {
      databasePath,
      noteId,
      deckId: DECK.id,
      contentJson,
      variants: variants.map((variant) => ({ cardId: randomUUID(), ...variant })),
      createdAt,
      ...extra,
    });
  const singleNote = (cardType, content, front, back) =>
    invoke(page, 'create_single_card_note', {
      databasePath,
      cardId: randomUUID(),
      noteId: randomUUID(),
      deckId: DECK.id,
      cardType,
      templateKey: cardType,
      contentJson: JSON.stringify(content),
      front,
      back,
      createdAt,
    });

  await sql(page, "UPDATE app_settings SET onboarding_completed = 1, language = 'en' WHERE id = 1");
  await sql(page, 'INSERT INTO decks (id, name, created_at) VALUES ($1, $2, $3)', [DECK.id, DECK.name, createdAt]);

  const basicFront = 'What is the **derivative** of $x^2$?';
  const basicBack = 'It is $2x$, by the power rule:\n\n```js\nconst derivative = (x) => 2 * x;\n\nderivative(3);\n```';
  const basic = await singleNote('basic', { front: basicFront, back: basicBack }, basicFront, basicBack);
  await sql(
    page,
    "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name, sort_order) VALUES ($1, $2, 'front', $3, 'image/png', 'parabola.png', 0)",
    [randomUUID(), basic.id, storeImage(host, `${randomUUID()}.png`)],
  );
  await singleNote(
    'typed-recall',
    { prompt: 'Capital of France?', expectedAnswer: 'Paris', acceptedAnswers: ['Lutetia'], caseSensitive: false },
    'Capital of France?',
    'Paris',
  );
  const choice = {
    prompt: 'Which numbers are **prime**?',
    options: [
      { id: 'a', text: '2', correct: true },
      { id: 'b', text: '4', correct: false },
      { id: 'c', text: '7', correct: true },
      { id: 'd', text: '9', correct: false },
    ],
    explanation: '2 and 7 have no divisors but 1 and themselves.',
    allowMultiple: true,
  };
  await singleNote('multiple-choice', choice, choice.prompt, '2 | 7');

  const clozeText = 'The {{c1::mitochondrion}} is the powerhouse of the cell. It makes {{c2::ATP::energy molecule}}.';
  const clozeBack = 'The mitochondrion is the powerhouse of the cell. It makes ATP.';
  await variantNote('create_cloze_note', randomUUID(), JSON.stringify({ text: clozeText }), [
    { templateKey: 'cloze:c1', front: 'The `[…]` is the powerhouse of the cell. It makes ATP.', back: clozeBack },
    { templateKey: 'cloze:c2', front: 'The mitochondrion is the powerhouse of the cell. It makes `[energy molecule]`.', back: clozeBack },
  ]);
  await variantNote('create_reverse_note', randomUUID(), JSON.stringify({ sideA: 'Hund', sideB: 'dog' }), [
    { templateKey: 'reverse:a-to-b', front: 'Hund', back: 'dog' },
    { templateKey: 'reverse:b-to-a', front: 'dog', back: 'Hund' },
  ]);

  const assetId = randomUUID();
  const masks = [
    { id: 'north-west', x: 0.05, y: 0.08, width: 0.38, height: 0.34, label: 'Blue region' },
    { id: 'north-east', x: 0.56, y: 0.08, width: 0.38, height: 0.34, label: 'Yellow region', hint: 'top right' },
    { id: 'south-west', x: 0.05, y: 0.58, width: 0.38, height: 0.34, label: 'Pink region' },
  ];
  const prompt = 'Name the marked region';
  await variantNote(
    'create_image_occlusion_note',
    randomUUID(),
    JSON.stringify({ imageAssetId: assetId, masks, mode: 'hide-one', prompt }),
    masks.map((mask) => ({ templateKey: `mask:${mask.id}`, front: prompt, back: mask.label })),
    {
      asset: {
        id: assetId,
        role: 'image-occlusion-source',
        relativePath: storeImage(host, `${randomUUID()}.png`),
        mimeType: 'image/png',
        originalName: 'regions.png',
        sortOrder: 0,
      },
    },
  );
  const [{ count }] = await sql(page, 'SELECT COUNT(*) AS count FROM cards WHERE deck_id = $1', [DECK.id]);
  return count;
}

const session = (page) => page.getByTestId('review-session');

async function currentCard(page) {
  const view = session(page);
  await view.waitFor();
  return {
    id: await view.getAttribute('data-card-id'),
    type: await view.getAttribute('data-card-type'),
    position: await page.getByTestId('session-position').textContent(),
  };
}

async function maskAppearances(page) {
  const masks = page.locator('[data-mask-appearance]');
  await page.locator('[data-slot="image-occlusion"] img').waitFor();
  return (await masks.evaluateAll((boxes) => boxes.map((box) => box.dataset.maskAppearance))).sort();
}

/** Answers the question side the way a learner would for the card's type, then reveals. */
async function answerAndReveal(page, card, texts) {
  const view = session(page);
  if (card.type === 'typed-recall') {
    const field = view.getByRole('textbox');
    await field.fill('  paris ');
    await field.press('Enter');
    await view.locator('[data-result="correct"]').waitFor();
    await eventuallyEqual(() => field.isDisabled(), true);
    return;
  }
  if (card.type === 'multiple-choice') {
    const option = (text) => view.locator('button[data-option-state]').filter({ has: page.getByText(text, { exact: true }) });
    await option('2').click();
    await option('7').click();
    await view.getByRole('button', { name: texts.checkAnswer }).click();
    await view.locator('[data-result="correct"]').waitFor();
    await eventuallyEqual(() => view.locator('[data-option-state="correct"]').count(), 2);
    return;
  }
  if (card.type === 'image-occlusion') {
    await eventuallyEqual(() => maskAppearances(page), ['active']);
    await view.getByRole('button', { name: texts.showAnswer }).click();
    await view.locator('[data-slot="image-occlusion-solution"]').waitFor();
    await eventuallyEqual(() => maskAppearances(page), ['covered', 'covered', 'highlight']);
    return;
  }
  if (card.type === 'basic') {
    // Enter outside any control reveals the answer.
    await page.locator('body').press('Enter');
    await view.getByText(texts.answer, { exact: true }).waitFor();
    await view.locator('[data-slot="code-block"]').waitFor();
    return;
  }
  await view.getByRole('button', { name: texts.showAnswer }).click();
  if (card.type === 'cloze') await view.locator('[data-slot="cloze-solution"]').waitFor();
}

async function rate(page, rating) {
  await session(page).locator(`[data-rating="${rating}"]`).click();
}

async function waitForPositionChange(page, before) {
  await page.waitForFunction(
    (text) => document.querySelector('[data-testid="session-position"]')?.textContent !== text || !document.querySelector('[data-testid="review-session"]'),
    before,
  );
}

async function reviewsOf(page, cardId) {
  return sql(page, 'SELECT rating, reviewed_at, scheduled_at, state_before, state_after, log_json FROM reviews WHERE card_id = $1', [cardId]);
}

async function scheduleOf(page, cardId) {
  const [row] = await sql(page, 'SELECT fsrs_state, next_review_at, last_review_at FROM cards WHERE id = $1', [cardId]);
  return row;
}

/** One review row and a stored state that agree with it, for a card that was new; the save may end after the card moved on. */
async function assertReviewedOnce(page, cardId, rating) {
  await eventually(() => checkReviewedOnce(page, cardId, rating));
}

async function checkReviewedOnce(page, cardId, rating) {
  const reviews = await reviewsOf(page, cardId);
  assert.equal(reviews.length, 1, `one review row for ${cardId}`);
  const [review] = reviews;
  const schedule = await scheduleOf(page, cardId);
  const state = JSON.parse(schedule.fsrs_state);
  const log = JSON.parse(review.log_json);
  assert.deepEqual(Object.keys(state), ['due', 'stability', 'difficulty', 'elapsed_days', 'scheduled_days', 'reps', 'lapses', 'learning_steps', 'state', 'last_review']);
  assert.equal(review.rating, rating);
  assert.equal(review.state_before, 0);
  assert.equal(review.state_after, 1);
  assert.equal(schedule.last_review_at, review.reviewed_at);
  assert.equal(state.last_review, review.reviewed_at);
  assert.equal(log.review, review.reviewed_at);
  assert.equal(schedule.next_review_at, review.scheduled_at);
  assert.equal(state.due, review.scheduled_at);
  const minutes = (Date.parse(review.scheduled_at) - Date.parse(review.reviewed_at)) / MINUTE;
  assert.equal(minutes, rating === 1 ? 1 : 10);
  assert.equal(state.learning_steps, rating === 1 ? 0 : 1);
}

async function screenshot(page, card, taken) {
  if (!screenshotFolder || taken.has(card.type)) return;
  taken.add(card.type);
  mkdirSync(screenshotFolder, { recursive: true });
  await page.screenshot({ path: join(screenshotFolder, `study-${card.type}.png`) });
}

test('a session over every card type reveals, rates and stores each review and schedule; a failed save keeps the card; a language change rebuilds the queue', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 1000 });
    await page.getByTestId('onboarding').waitFor();
    await addPlatformToPage(page);
    const total = await seedDeck(page, host);
    assert.equal(total, 10);

    await page.reload();
    await page.getByTestId('overview-deck').filter({ hasText: DECK.name }).click();
    await addPlatformToPage(page);
    const texts = TEXTS.en;
    const taken = new Set();

    // The first card: Enter on a focused rating button neither rates nor moves on.
    let card = await currentCard(page);
    assert.equal(card.position, `1 / ${total}`);
    await answerAndReveal(page, card, texts);
    await session(page).locator('[data-rating="3"]').focus();
    await page.keyboard.press('Enter');
    await session(page).locator('[data-rating="3"]').waitFor();
    assert.equal((await currentCard(page)).position, `1 / ${total}`);
    assert.deepEqual(await reviewsOf(page, card.id), []);
    await screenshot(page, card, taken);
    await rate(page, 3);
    await waitForPositionChange(page, card.position);
    await assertReviewedOnce(page, card.id, 3);

    // The second card: the review row cannot be written, so the card stays with its old schedule.
    card = await currentCard(page);
    assert.equal(card.position, `2 / ${total}`);
    await answerAndReveal(page, card, texts);
    await sql(page, "CREATE TRIGGER refuse_reviews BEFORE INSERT ON reviews BEGIN SELECT RAISE(ABORT, 'refused'); END");
    await rate(page, 1);
    await session(page).getByRole('alert').filter({ hasText: texts.saveFailed }).waitFor();
    assert.equal((await currentCard(page)).position, `2 / ${total}`);
    await eventuallyEqual(() => scheduleOf(page, card.id), { fsrs_state: null, next_review_at: null, last_review_at: null });
    assert.deepEqual(await reviewsOf(page, card.id), []);
    await sql(page, 'DROP TRIGGER refuse_reviews');
    await rate(page, 1);
    await waitForPositionChange(page, card.position);
    await assertReviewedOnce(page, card.id, 1);
    assert.equal(await session(page).getByText(texts.saveFailed).count(), 0);

    const rated = 2;
    for (let position = rated + 1; position <= total - 2; position += 1) {
      card = await currentCard(page);
      assert.equal(card.position, `${position} / ${total}`);
      await answerAndReveal(page, card, texts);
      await screenshot(page, card, taken);
      await rate(page, 3);
      await waitForPositionChange(page, card.position);
      await assertReviewedOnce(page, card.id, 3);
    }

    // Switching to German reads the queue again: only the two cards not yet rated are still due.
    const [settings] = await sql(page, 'SELECT daily_goal, request_retention, theme FROM app_settings WHERE id = 1');
    await page.evaluate((settings) => {
      const detail = { dailyGoal: settings.daily_goal, requestRetention: settings.request_retention, language: 'de', theme: settings.theme };
      window.dispatchEvent(new CustomEvent('tavori-learn:settings-changed', { detail }));
    }, settings);
    await page.getByTestId('session-position').filter({ hasText: '1 / 2' }).waitFor();
    await session(page).getByRole('button', { name: 'Session beenden' }).waitFor();
    for (const position of [1, 2]) {
      card = await currentCard(page);
      assert.equal(card.position, `${position} / 2`);
      await answerAndReveal(page, card, TEXTS.de);
      await rate(page, 3);
      await waitForPositionChange(page, card.position);
      await assertReviewedOnce(page, card.id, 3);
    }

    await page.getByText('Session abgeschlossen').waitFor();
    await page.getByText('Du hast 2 Karten bearbeitet.').waitFor();
    await eventuallyEqual(async () => (await sql(page, 'SELECT COUNT(*) AS reviews FROM reviews'))[0].reviews, total);
    await page.getByRole('button', { name: 'Zurück zum Deck' }).click();
    await page.getByTestId('overview-deck').filter({ hasText: DECK.name }).waitFor();

    // Nothing is due any more, so the next session says so at once.
    await page.getByTestId('overview-deck').filter({ hasText: DECK.name }).click();
    await page.getByText('In diesem Deck sind momentan keine Karten fällig.').waitFor();
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});

test('a missing occlusion image leaves the card studyable; a one-card queue finishes with its own text; odd schedules are studied', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 1000 });
    await page.getByTestId('onboarding').waitFor();
    await addPlatformToPage(page);
    const createdAt = '2025-01-01T08:00:00.000Z';
    await sql(page, "UPDATE app_settings SET onboarding_completed = 1, language = 'en' WHERE id = 1");
    await sql(page, "INSERT INTO decks (id, name, created_at) VALUES ('deck-lost', 'Lost image', $1), ('deck-broken', 'Broken state', $1)", [createdAt]);
    const mask = { id: 'only', x: 0.1, y: 0.1, width: 0.3, height: 0.3, label: 'Left lobe', hint: 'upper part' };
    // The note names an asset row that does not exist.
    await invoke(page, 'create_image_occlusion_note', {
      databasePath: join(host.appConfig, 'tavori-learn.db'),
      noteId: randomUUID(),
      deckId: 'deck-lost',
      contentJson: JSON.stringify({ imageAssetId: 'gone', masks: [mask], mode: 'hide-all', prompt: '' }),
      variants: [{ cardId: randomUUID(), templateKey: 'mask:only', front: 'Image occlusion 1', back: mask.label }],
      asset: {
        id: randomUUID(),
        role: 'image-occlusion-source',
        relativePath: storeImage(host, `${randomUUID()}.png`),
        mimeType: 'image/png',
        originalName: 'lung.png',
        sortOrder: 0,
      },
      createdAt,
    });
    // Schedules the page cannot work from as stored: not JSON, not an object, and a last review after now (a clock set back).
    const ahead = new Date(Date.now() + 30 * 86_400_000).toISOString();
    const future = JSON.stringify({ due: createdAt, stability: 9, difficulty: 5, elapsed_days: 0, scheduled_days: 9, reps: 3, lapses: 0, learning_steps: 0, state: 2, last_review: ahead });
    for (const [id, state] of [['broken', '{not json'], ['array', '[]'], ['future', future]]) {
      await sql(page, "INSERT INTO cards (id, deck_id, front, back, created_at, fsrs_state) VALUES ($1, 'deck-broken', $2, 'a', $3, $4)", [
        id,
        `Question ${id}`,
        createdAt,
        state,
      ]);
    }

    await page.reload();
    await page.getByTestId('overview-deck').filter({ hasText: 'Lost image' }).click();
    const view = session(page);
    await view.getByText('The image could not be loaded.').waitFor();
    await view.getByText('Area 1 of 1').waitFor();
    await view.getByRole('button', { name: 'Show answer' }).click();
    await view.getByText('Left lobe').waitFor();
    await view.getByText('upper part').waitFor();
    await rate(page, 4);
    await page.getByText('You reviewed 1 card.').waitFor();
    await page.getByRole('button', { name: 'Back to deck' }).click();

    await page.getByTestId('overview-deck').filter({ hasText: 'Broken state' }).click();
    for (let shown = 0; shown < 3; shown += 1) {
      await view.getByText(/^Question /).waitFor();
      const before = await page.getByTestId('session-position').textContent();
      await view.getByRole('button', { name: 'Show answer' }).click();
      await rate(page, 4);
      await waitForPositionChange(page, before);
    }
    await page.getByText('You reviewed 3 cards.').waitFor();
    const stored = await sql(page, "SELECT id, fsrs_state FROM cards WHERE deck_id = 'deck-broken' ORDER BY id");
    for (const { id, fsrs_state } of stored) assert.equal(JSON.parse(fsrs_state).reps > 0, true, id);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});

test('a session longer than the cards read at its start shows each card with its own text to the end', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1280, height: 900 });
    await page.getByTestId('onboarding').waitFor();
    await addPlatformToPage(page);
    const count = 230;
    await sql(page, "UPDATE app_settings SET onboarding_completed = 1, language = 'en' WHERE id = 1");
    await sql(page, "INSERT INTO decks (id, name, created_at) VALUES ('deck-long', 'Long deck', '2025-01-01T08:00:00.000Z')");
    await sql(
      page,
      'WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < $1) ' +
        "INSERT INTO cards (id, deck_id, front, back, created_at) SELECT printf('long-%03d', i), 'deck-long', " +
        "printf('Question long-%03d', i), printf('Answer long-%03d', i), strftime('%Y-%m-%dT%H:%M:%fZ', '2025-01-01', printf('+%d seconds', i)) FROM n",
      [count],
    );

    await page.reload();
    await page.getByTestId('overview-deck').filter({ hasText: 'Long deck' }).click();
    await session(page).waitFor();
    // Driven from inside the page, card by card: each shows its position and its own question, then its own answer.
    const seen = await page.evaluate(async ({ count, limit }) => {
      const view = () => document.querySelector('[data-testid="review-session"]');
      const until = async (condition, what) => {
        for (const deadline = performance.now() + limit; performance.now() < deadline; ) {
          const value = condition();
          if (value) return value;
          await new Promise((resolve) => requestAnimationFrame(resolve));
        }
        throw new Error(`waited in vain for ${what}`);
      };
      const button = (label) => [...view().querySelectorAll('button')].find((b) => b.textContent.trim().startsWith(label));
      const seen = [];
      for (let position = 1; position <= count; position += 1) {
        const shown = `${position} / ${count}`;
        await until(() => view()?.querySelector('[data-testid="session-position"]')?.textContent === shown, shown);
        const id = view().getAttribute('data-card-id');
        await until(() => view().textContent.includes(`Question ${id}`), `the question of ${id}`);
        seen.push(id);
        (await until(() => button('Show answer'), 'Show answer')).click();
        await until(() => view().textContent.includes(`Answer ${id}`), `the answer of ${id}`);
        (await until(() => view().querySelector('[data-rating="3"]'), 'Good')).click();
      }
      return seen;
    }, { count, limit: WAIT_LIMIT_MS });
    assert.equal(new Set(seen).size, count);
    await page.getByText(`You reviewed ${count} cards.`).waitFor();
    await addPlatformToPage(page);
    await eventuallyEqual(async () => (await sql(page, "SELECT COUNT(*) AS reviews FROM reviews WHERE card_id LIKE 'long-%'"))[0].reviews, count);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});
