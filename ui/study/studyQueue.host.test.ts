import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { listDeckCardMedia } from '../data/cardMedia';
import { getDatabase } from '../data/database';
import { clearPageData, findTestHost, useTestHostLifecycle } from '../data/testing/testHost';
import { buildDueStudyCards } from './buildDueStudyCards';
import { loadStudyCardContent } from './studyCardContent';
import { listDeckCardNotes, listDeckCardsForStudy, loadDueQueue } from './studyQueue';

const executable = findTestHost();
const now = new Date('2025-06-15T10:00:00.000Z');

const state = (due: string) =>
  JSON.stringify({
    due,
    stability: 3,
    difficulty: 5,
    elapsed_days: 1,
    scheduled_days: 2,
    reps: 2,
    lapses: 0,
    learning_steps: 0,
    state: 2,
  });

async function seedDeck(): Promise<void> {
  const database = await getDatabase();
  for (const table of ['reviews', 'card_media', 'cards', 'card_notes', 'decks']) await database.execute(`DELETE FROM ${table}`);
  await database.execute(
    "INSERT INTO decks (id, name, created_at) VALUES ('deck', 'Deck', '2025-01-01T00:00:00.000Z'), ('other', 'Other', '2025-01-01T00:00:00.000Z')",
  );
  const notes = [
    ['cloze', 'cloze', '{"text":"{{c1::A}} {{c2::B}} {{c3::C}}"}'],
    ['reverse', 'reverse', '{"front":"F","back":"B"}'],
    ['broken', 'basic', '{not json'],
    ['basic', 'basic', '{"front":"x","back":"y"}'],
  ];
  for (const [id, type, content] of notes) {
    await database.execute(
      "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ($1, 'deck', $2, $3, '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z')",
      [id, type, content],
    );
  }
  // [card, note, template key, created, state]: siblings share their creation time; some are not due yet.
  const cards = [
    ['c1', 'cloze', 'c1', '2025-02-01T00:00:00.000Z', null],
    ['c2', 'cloze', 'c2', '2025-02-01T00:00:00.000Z', state('2025-06-15T09:00:00.000Z')],
    ['c3', 'cloze', 'c3', '2025-02-01T00:00:00.000Z', state('2025-06-15T10:00:01.000Z')],
    ['r1', 'reverse', 'forward', '2025-01-15T00:00:00.000Z', state('2025-06-01T00:00:00.000Z')],
    ['r2', 'reverse', 'reverse', '2025-01-15T00:00:00.000Z', null],
    ['b1', 'broken', 'basic', '2025-03-01T00:00:00.000Z', state('2025-06-15T10:00:00.000Z')],
    ['n1', 'basic', 'basic', '2025-03-02T00:00:00.000Z', null],
  ];
  for (const [id, note, key, created, fsrs] of cards) {
    await database.execute(
      "INSERT INTO cards (id, deck_id, front, back, created_at, fsrs_state, note_id, template_key) VALUES ($1, 'deck', $2, 'back', $3, $4, $5, $6)",
      [id, `front ${id}`, created, fsrs, note, key],
    );
  }
  await database.execute(
    "INSERT INTO cards (id, deck_id, front, back, created_at, note_id) VALUES ('elsewhere', 'other', 'f', 'b', '2025-01-01T00:00:00.000Z', 'basic')",
  );
  await database.execute(
    'INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name, sort_order) VALUES ' +
      "('m2', 'r1', 'back', 'media/b.png', 'image/png', 'b.png', 0), ('m1', 'r1', 'front', 'media/a.png', 'image/png', 'a.png', 1), " +
      "('m0', 'r1', 'front', 'media/z.png', 'image/png', 'z.png', 0)",
  );
}

describe.skipIf(executable === null)('the study queue of a deck on the real host', () => {
  const host = useTestHostLifecycle(executable!, { timeZone: 'Europe/Berlin' });

  beforeAll(() => {
    clearPageData(host());
  });

  afterEach(() => {
    vi.useRealTimers();
  });

  it('gives the same due cards, notes and images as the three deck reads, whole or one card at a time', async () => {
    await seedDeck();
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(now);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const [rows, media, notes] = await Promise.all([
      listDeckCardsForStudy('deck'),
      listDeckCardMedia('deck'),
      listDeckCardNotes('deck'),
    ]);
    const expected = buildDueStudyCards(rows, media, notes, new Date());
    const queue = await loadDueQueue('deck');
    expect(queue.map((card) => card.id)).toEqual(['r1', 'c2', 'r2', 'c1', 'b1', 'n1']);
    expect(await loadStudyCardContent(queue)).toEqual(expected);
    const oneByOne = await Promise.all(queue.map((card) => loadStudyCardContent([card])));
    expect(oneByOne.flat()).toEqual(expected);
    expect(await loadStudyCardContent(queue.slice(2, 4))).toEqual(expected.slice(2, 4));
  });

  it('fails to load a deck holding a stored state that is not JSON', async () => {
    await seedDeck();
    const database = await getDatabase();
    await database.execute("UPDATE cards SET fsrs_state = '{' WHERE id = 'n1'");
    await expect(loadDueQueue('deck')).rejects.toThrow(SyntaxError);
  });
});
