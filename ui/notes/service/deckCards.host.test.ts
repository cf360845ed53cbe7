import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { listDeckCardMedia } from '../../data/cardMedia';
import { getDatabase } from '../../data/database';
import { SCHEMA_STATEMENTS } from '../../data/schemaStatements';
import { Database } from '../../platform';
import { clearPageData, findTestHost, useTestHostLifecycle } from '../../data/testing/testHost';
import { cardTypeOrDefault, templateKeyOrDefault } from '../content/cardTypes';
import { parseNoteContent } from '../content/parseNoteContent';
import { groupCardMediaBySide, mediaOfCard } from './cardMediaBySide';
import type { DeckCard } from './deckCard';
import { loadDeckCards, loadDeckNoteContents, loadListedDeckCards, loadNoteDeckCards, withNoteContents } from './deckCards';

const executable = findTestHost();

const NOTES = [
  ['cloze', 'deck', 'cloze', '{"text":"{{c1::A}} {{c2::B}} {{c3::C}}"}'],
  ['occlusion', 'deck', 'image-occlusion', '{"imageAssetId":"img","masks":[{"id":"m1","label":"one"}],"prompt":"Name it"}'],
  ['reverse', 'deck', 'reverse', '{"sideA":"F","sideB":"B"}'],
  ['typed', 'deck', 'typed-recall', '{"prompt":"P","expectedAnswer":"a","acceptedAnswers":["b"],"caseSensitive":true}'],
  ['choice', 'deck', 'multiple-choice', '{"prompt":"Q","options":[{"id":"a","text":"A","correct":true}]}'],
  ['broken', 'deck', 'basic', '{not json'],
  ['shared', 'other', 'cloze', '{"text":"{{c1::shared}}"}'],
];

// [card, deck, note, template key, created]: a cloze note got a gap later; some cards were made at the same
// moment in another order than their ids; one note lives in another deck and also has a card there.
const CARDS = [
  ['c1', 'deck', 'cloze', 'cloze:c1', '2025-02-01T00:00:00.000Z'],
  ['c2', 'deck', 'cloze', 'cloze:c2', '2025-02-01T00:00:00.000Z'],
  ['o2', 'deck', 'occlusion', 'image-occlusion:m2', '2025-01-20T00:00:00.000Z'],
  ['o1', 'deck', 'occlusion', 'image-occlusion:m1', '2025-01-20T00:00:00.000Z'],
  ['r1', 'deck', 'reverse', 'reverse:a-to-b', '2025-01-15T00:00:00.000Z'],
  ['r2', 'deck', 'reverse', 'reverse:b-to-a', '2025-01-15T00:00:00.000Z'],
  ['t1', 'deck', 'typed', 'typed-recall', '2025-03-01T00:00:00.000Z'],
  ['m1', 'deck', 'choice', 'multiple-choice', '2025-03-02T00:00:00.000Z'],
  ['b1', 'deck', 'broken', 'basic', '2025-03-03T00:00:00.000Z'],
  ['lone', 'deck', null, 'basic', '2025-03-03T00:00:00.000Z'],
  ['lost', 'deck', 'missing', 'basic', '2025-03-04T00:00:00.000Z'],
  ['elsewhere', 'other', 'shared', 'cloze:c1', '2025-01-01T00:00:00.000Z'],
  ['s2', 'deck', 'shared', 'cloze:c2', '2025-03-05T00:00:00.000Z'],
  ['c3', 'deck', 'cloze', 'cloze:c3', '2025-04-01T00:00:00.000Z'],
];

async function seedDecks(): Promise<void> {
  const database = await getDatabase();
  for (const table of ['card_media', 'cards', 'card_notes', 'decks']) await database.execute(`DELETE FROM ${table}`);
  await database.execute(
    "INSERT INTO decks (id, name, created_at) VALUES ('deck', 'Deck', '2025-01-01T00:00:00.000Z'), ('other', 'Other', '2025-01-01T00:00:00.000Z')",
  );
  for (const [id, deck, type, content] of NOTES) {
    await database.execute(
      "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ($1, $2, $3, $4, '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z')",
      [id, deck, type, content],
    );
  }
  // The missing note's card goes in without the trigger that checks the note.
  await database.execute('DROP TRIGGER trg_cards_note_exists_insert');
  for (const [id, deck, note, key, created] of CARDS) {
    await database.execute(
      'INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES ($1, $2, $3, $4, $5, $6, $7)',
      [id, deck, `front ${id}`, `back ${id} "quoted" ü`, created, note, key],
    );
  }
  await database.execute(SCHEMA_STATEMENTS.get('trg_cards_note_exists_insert')!);
  await database.execute(
    'INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name, sort_order) VALUES ' +
      "('x2', 'r1', 'back', 'media/b.png', 'image/png', 'b.png', 0), ('x1', 'r1', 'front', 'media/a.png', 'image/png', 'a.png', 1), " +
      "('x0', 'r1', 'front', 'media/z.png', 'image/png', 'z.png', 0)",
  );
}

/** The deck's cards as one statement over cards and their notes gives them. */
async function referenceCards(deckId: string): Promise<DeckCard[]> {
  const database = await getDatabase();
  const [rows, media] = await Promise.all([
    database.select<Record<string, string | null>>(
      'SELECT c.id, c.deck_id, c.front, c.back, c.created_at, c.note_id, c.template_key, n.type AS note_type, n.content_json ' +
        'FROM cards c LEFT JOIN card_notes n ON n.id = c.note_id WHERE c.deck_id = $1 ORDER BY c.created_at ASC, c.rowid ASC',
      [deckId],
    ),
    listDeckCardMedia(deckId),
  ]);
  const mediaByCard = groupCardMediaBySide(media);
  return rows.map((row) => {
    const { front, back } = mediaOfCard(mediaByCard, row.id!);
    return {
      id: row.id!,
      deckId: row.deck_id!,
      noteId: row.note_id ?? null,
      type: cardTypeOrDefault(row.note_type),
      templateKey: templateKeyOrDefault(row.template_key),
      noteContent: parseNoteContent(row.content_json),
      front: row.front!,
      back: row.back!,
      createdAt: row.created_at!,
      frontMedia: front,
      backMedia: back,
    };
  });
}

const DRAWN_BY_CONTENT = new Set(['cloze', 'image-occlusion']);

describe.skipIf(executable === null)('the cards of a deck on the real host', () => {
  const host = useTestHostLifecycle(executable!);

  beforeAll(() => {
    clearPageData(host());
  });

  afterEach(() => {
    vi.restoreAllMocks();
  });

  it.each([1, 2, 3, 5, undefined])(
    'reads the same cards in the same order as one statement over cards and notes, in parts of %s cards',
    async (partSize) => {
      await seedDecks();
      vi.spyOn(console, 'error').mockImplementation(() => {});
      const reference = await referenceCards('deck');
      expect(reference.map((card) => card.id)).toEqual([
        'r1',
        'r2',
        'o2',
        'o1',
        'c1',
        'c2',
        't1',
        'm1',
        'b1',
        'lone',
        'lost',
        's2',
        'c3',
      ]);

      expect(await loadDeckCards('deck', partSize)).toEqual(reference);
      const listed = await loadListedDeckCards('deck', partSize);
      expect(withNoteContents(listed, await loadDeckNoteContents('deck'))).toEqual(reference);
      // The list already holds what it is drawn and searched by.
      expect(listed.filter((card) => DRAWN_BY_CONTENT.has(card.type))).toEqual(
        reference.filter((card) => DRAWN_BY_CONTENT.has(card.type)),
      );
    },
  );

  it("reads any card's note in the deck as the whole deck's read holds its cards, also a note kept elsewhere", async () => {
    await seedDecks();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const reference = await referenceCards('deck');
    for (const card of reference) {
      const ofNote = reference.filter((other) => other.id === card.id || (card.noteId !== null && other.noteId === card.noteId));
      expect(await loadNoteDeckCards('deck', card.noteId, card.id)).toEqual(ofNote);
    }
    // A card gone with its note's edit: the note's remaining cards; a card gone without a note: nothing.
    const database = await getDatabase();
    await database.execute("DELETE FROM cards WHERE id IN ('c2', 'lone')");
    expect((await loadNoteDeckCards('deck', 'cloze', 'c2')).map((card) => card.id)).toEqual(['c1', 'c3']);
    expect(await loadNoteDeckCards('deck', null, 'lone')).toEqual([]);
  });

  it("finds each card's note and the deck's notes within the deck's part of the indexes", async () => {
    await seedDecks();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const select = vi.spyOn(Database.prototype, 'select');
    await loadDeckCards('deck', 5);
    const sent = select.mock.calls.map(([query, values]) => ({ query, values: values ?? [] }));
    select.mockRestore();
    const database = await getDatabase();
    const planOf = async (shape: RegExp) => {
      const read = sent.find(({ query }) => shape.test(query));
      if (read === undefined) throw new Error(`no read like ${shape}`);
      const plan = await database.select<{ detail: string }>(`EXPLAIN QUERY PLAN ${read.query}`, read.values);
      return plan.map((row) => row.detail).join('\n');
    };
    const parts = await planOf(/^SELECT c\.id AS i/);
    expect(parts).toContain('COVERING INDEX idx_card_notes_deck_type (deck_id=? AND id=?)');
    expect(parts).toContain('COVERING INDEX idx_cards_deck_note (deck_id=? AND note_id=?)');
    expect(await planOf(/^SELECT n\.id AS n/)).toContain('COVERING INDEX idx_cards_deck_note (deck_id=?)');
  });

  it('keeps the content a card holds when its note was not read with the others', async () => {
    await seedDecks();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const [card] = await loadDeckCards('deck');
    const created = { ...card, id: 'new', noteId: 'new-note', noteContent: { sideA: 'x', sideB: 'y' } };
    const merged = withNoteContents([card, created], await loadDeckNoteContents('deck'));
    expect(merged[1]).toBe(created);
  });
});
