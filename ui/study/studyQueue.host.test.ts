import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { listDeckCardMedia } from '../data/cardMedia';
import { getDatabase } from '../data/database';
import { clearPageData, findTestHost, useTestHostLifecycle } from '../data/testing/testHost';
import { SCHEMA_STATEMENTS } from '../data/schemaStatements';
import { buildDueStudyCards } from './buildDueStudyCards';
import { SiblingInterleaving } from './interleaveSiblings';
import type { StudyCard } from './studyCard';
import { loadStudyCardContent } from './studyCardContent';
import { type DueQueue, listDeckCardNotes, listDeckCardsForStudy, loadDueQueue } from './studyQueue';
import { interleaveLiterally } from './testing/interleaveLiterally';
import { seededRandom } from './testing/seededRandom';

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

/** The due cards as the three deck reads and `buildDueStudyCards` give them. */
async function referenceCards(deckId: string): Promise<StudyCard[]> {
  const [rows, media, notes] = await Promise.all([
    listDeckCardsForStudy(deckId),
    listDeckCardMedia(deckId),
    listDeckCardNotes(deckId),
  ]);
  return buildDueStudyCards(rows, media, notes, new Date());
}

/** The queue with its sibling numbers renamed in order of appearance, as only which cards share one matters. */
function comparable(queue: DueQueue) {
  const renamed = new Map<number, number>();
  for (const key of queue.siblingKeys) if (!renamed.has(key)) renamed.set(key, renamed.size);
  return { ...queue, siblingKeys: Array.from(queue.siblingKeys, (key) => renamed.get(key)), siblingKeyCount: renamed.size };
}

const queuedCards = (queue: DueQueue) => queue.rowids.map((rowid) => ({ rowid }));
const contentOf = (queue: DueQueue) => loadStudyCardContent(queuedCards(queue), queue.moment);

describe.skipIf(executable === null)('the study queue of a deck on the real host', () => {
  const host = useTestHostLifecycle(executable!, { timeZone: 'Europe/Berlin' });

  beforeAll(() => {
    clearPageData(host());
  });

  afterEach(() => {
    vi.useRealTimers();
  });

  // Reading in parts opens the host's read-only connections, which takes a while on a busy machine.
  it('gives the same due cards, notes and images as the three deck reads, whole or one card at a time', async () => {
    await seedDeck();
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(now);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const expected = await referenceCards('deck');
    const queue = await loadDueQueue('deck');
    const content = await contentOf(queue);
    expect(content.map((card) => card.id)).toEqual(['r1', 'c2', 'r2', 'c1', 'b1', 'n1']);
    expect(content).toEqual(expected);
    for (const partSize of [1, 2, 3]) expect(await contentOf(await loadDueQueue('deck', partSize))).toEqual(expected);
    const oneByOne = await Promise.all(queuedCards(queue).map((card) => loadStudyCardContent([card], queue.moment)));
    expect(oneByOne.flat()).toEqual(expected);
    expect(await loadStudyCardContent(queuedCards(queue).slice(2, 4), queue.moment)).toEqual(expected.slice(2, 4));
  });

  it('loads a deck holding a stored state that is not JSON, with that card as a new one', async () => {
    await seedDeck();
    const database = await getDatabase();
    await database.execute("UPDATE cards SET fsrs_state = '{' WHERE id = 'n1'");
    const content = await contentOf(await loadDueQueue('deck'));
    expect(content.find((card) => card.id === 'n1')?.fsrsCard).toMatchObject({ state: 0, reps: 0 });
  });

  it('reads every odd stored state as the reference does', async () => {
    const due = '2025-06-01T00:00:00.000Z';
    const later = '2030-01-01T00:00:00.000Z';
    const states = [
      `{"due":"${due}"}`,
      `{"stability":1,"due":"${due}"}`,
      `{ "due": "${due}" }`,
      `\n{"due":"${due}"}\t`,
      `{"due":"${due}","due":"${later}"}`,
      `{"due":"${later}","due":"${due}"}`,
      `{"due":"${due}",  "due" : "${later}"}`,
      String.raw`{"due":"${later}","d\u0075e":"${due}"}`,
      String.raw`{"due":"2025-06-01T00:00:00.000\u005a"}`,
      String.raw`{"due":"${due}","a":"\ud800"}`,
      `{"due":"${later}","x":{"due":"${due}"}}`,
      `{"due":"${later}","note":"due"}`,
      '{"due":1748736000000}',
      '{"due":null}',
      '{"stability":1}',
      '{"due":"not a date at all, really!"}',
      '{"due":"2025-02-30T00:00:00.000Z"}',
      '{"due":"2025-13-01T00:00:00.000Z"}',
      '{"due":"2025-06-15T24:00:00.000Z"}',
      '{"due":"2025-06-15T09:59:59.999Z"}',
      '{"due":"2025-06-15T10:00:00.000Z"}',
      '{"due":"2025-06-15T10:00:00.001Z"}',
      '{"due":"0000-01-01T00:00:00.000Z"}',
      '{"due":"+002025-06-01T00:00:00.000Z"}',
      '{"due":"2025-06-01"}',
      '{"due":"2025-06-01 00:00:00.000Z"}',
      '{"due":"2025-06-01T00:00:00.00Z"}',
      '{"due":"2025-06-01T00:00:00.000+02:00"}',
      '{"due":"2025-06-14t10:00:00.000z"}',
      `{"due":"${due}","x":"ü€😀","last_review":"${due}"}`,
      `{"due":"${due}","extra":[1,2,{"a":null}],"last_review":null,"a":1e999}`,
      '',
      // No state at all: read as a new card.
      '{',
      '[]',
      `"${due}"`,
      'null',
      '5',
      `{"due":"${due}",}`,
      `{"due":"${due}"} x`,
      `{"due":"${due}"}{}`,
      `{"due":"${due}" "a":1}`,
      `{"due":"${due}","a":1.}`,
      `{"due":"${due}","a":01}`,
      `{"due":"${due}","a":.5}`,
      `{"due":"${due}","a":+1}`,
      `{"due":"${due}","a":0x10}`,
      `{"due":"${due}","a":NaN}`,
      `{"due":"${due}","a":[1,]}`,
      `{"due":"${due}","a":truE}`,
      `{"due":"${due}","a":1e}`,
      `{"due":"${due}",a:1}`,
      `{"due":"${due}","a":'s'}`,
      `{"due":"${due}","a":"x\ty"}`,
      `{"due":"${due}","a":"x\u0001y"}`,
      String.raw`{"due":"${due}","a":"\x41"}`,
      `{"due":"${due}"}\u000b`,
      `{"due":"${due}"}\u00a0`,
      `{"due":"${due}"}\u0000`,
      `{"due":"${due}"}\u0000{"due":"${later}"}`,
      `{"due":"${due}"}/* note */`,
      `\ufeff{"due":"${due}"}`,
    ];
    await seedDeck();
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(now);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const database = await getDatabase();
    for (const stored of states) {
      await database.execute("UPDATE cards SET fsrs_state = $1 WHERE id = 'n1'", [stored]);
      const expected = await referenceCards('deck').catch((error: unknown) => error);
      if (expected instanceof Error) {
        await expect(loadDueQueue('deck'), JSON.stringify(stored)).rejects.toThrow(expected.constructor as typeof Error);
        continue;
      }
      expect(await contentOf(await loadDueQueue('deck')), JSON.stringify(stored)).toEqual(expected);
    }
  });

  it('orders due moments millennia apart, and many equal ones, as the reference does', async () => {
    const database = await getDatabase();
    for (const table of ['reviews', 'card_media', 'cards', 'card_notes', 'decks']) await database.execute(`DELETE FROM ${table}`);
    await database.execute("INSERT INTO decks (id, name, created_at) VALUES ('deck', 'Deck', '2025-01-01T00:00:00.000Z')");
    const dues = ['0001-01-01T00:00:00.000Z', '2025-06-01T00:00:00.000Z', null, '2025-05-17T08:30:00.000Z'];
    const rows = Array.from({ length: 300 }, (_, card) => {
      const due = dues[card % dues.length];
      const stored = due === null ? 'NULL' : `'${state(due)}'`;
      return `('card-${card}', 'deck', 'f', 'b', '2025-0${1 + (card % 4)}-01T00:00:00.000Z', ${stored})`;
    });
    await database.execute(`INSERT INTO cards (id, deck_id, front, back, created_at, fsrs_state) VALUES ${rows.join(', ')}`);
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(now);
    const expected = await referenceCards('deck');
    for (const partSize of [undefined, 100]) expect(await contentOf(await loadDueQueue('deck', partSize))).toEqual(expected);
  });

  it('interleaves ties, large notes, missing notes and cards without a note as the literal interleaving does', async () => {
    const database = await getDatabase();
    for (const table of ['reviews', 'card_media', 'cards', 'card_notes', 'decks']) await database.execute(`DELETE FROM ${table}`);
    await database.execute("INSERT INTO decks (id, name, created_at) VALUES ('deck', 'Deck', '2025-01-01T00:00:00.000Z')");
    // Cards of a note whose row is gone, and cards with an empty note id, exist only in older files.
    await database.execute('DROP TRIGGER trg_cards_note_exists_insert');
    const random = seededRandom(17);
    const dues = ['2025-06-01T00:00:00.000Z', '2025-06-01T00:00:00.000Z', '2025-06-10T08:30:00.000Z', null];
    for (let note = 0; note < 40; note += 1) {
      const size = note % 10 === 0 ? 25 : 1 + Math.floor(random() * 4);
      const noteId = note % 7 === 3 ? `gone-${note}` : note % 11 === 5 ? '' : note % 13 === 6 ? null : `note-${note}`;
      if (noteId?.startsWith('note-')) {
        await database.execute(
          "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ($1, 'deck', 'cloze', '{}', 't', 't')",
          [noteId],
        );
      }
      for (let card = 0; card < size; card += 1) {
        const stored = dues[Math.floor(random() * dues.length)];
        await database.execute(
          "INSERT INTO cards (id, deck_id, front, back, created_at, fsrs_state, note_id) VALUES ($1, 'deck', 'f', 'b', $2, $3, $4)",
          [`card-${note}-${card}`, `2025-0${1 + (note % 3)}-01T00:00:00.000Z`, stored && state(stored), noteId],
        );
      }
    }
    await database.execute(SCHEMA_STATEMENTS.get('trg_cards_note_exists_insert')!);
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(now);
    const expected = await referenceCards('deck');
    const queue = await loadDueQueue('deck');
    expect(await contentOf(queue)).toEqual(expected);
    // Read in parts that end inside a run of equal creation times, and with an empty first part.
    for (const partSize of [3, 17, 40]) expect(comparable(await loadDueQueue('deck', partSize))).toEqual(comparable(queue));
    for (const seed of [1, 2, 3, 4, 5]) {
      const interleaving = new SiblingInterleaving(queue.rowids, queue.siblingKeys, queue.siblingKeyCount, seededRandom(seed));
      const placed = [...interleaving.take(7), ...interleaving.take(40), ...interleaving.take(queue.rowids.length)];
      const ids = (
        await loadStudyCardContent(
          placed.map((rowid) => ({ rowid })),
          queue.moment,
        )
      ).map((card) => card.id);
      expect(ids, `seed ${seed}`).toEqual(interleaveLiterally(expected, seededRandom(seed)).map((card) => card.id));
    }
  });
});
