import { beforeEach, describe, expect, it } from 'vitest';
import { CONTENT_CHANGED_EVENT } from '../data/dataEvents';
import { getDatabase } from '../data/database';
import { findTestHost, resetPageData, useTestHostLifecycle } from '../data/testing/testHost';
import { createBasicNote, createTypedRecallNote } from '../notes/service';
import { parseCardImport } from './cardImportParser';
import type { CardImportDocument, CardTransferRecord } from './cardTransfer';
import { importCardRecords, runCardImport } from './importCardRecords';

const executable = findTestHost();

async function seed(statements: string[]): Promise<void> {
  const database = await getDatabase();
  for (const statement of statements) await database.execute(statement);
}

async function rows(query: string) {
  return (await getDatabase()).select(query);
}

async function snapshot() {
  return {
    areas: await rows('SELECT * FROM subject_areas ORDER BY id'),
    decks: await rows('SELECT * FROM decks ORDER BY id'),
    notes: await rows('SELECT * FROM card_notes ORDER BY id'),
    cards: await rows('SELECT * FROM cards ORDER BY id'),
  };
}

// The content-changed events the window receives from now on.
function listenForContentChanges(): { count: number } {
  const heard = { count: 0 };
  window.addEventListener(CONTENT_CHANGED_EVENT, () => (heard.count += 1));
  return heard;
}

const EXISTING = [
  "INSERT INTO subject_areas (id, name, sort_order, created_at) VALUES ('area-natur', 'Natur', 4, '2026-01-01T00:00:00.000Z')",
  "INSERT INTO decks (id, name, description, created_at, subject_area_id, sort_order) VALUES ('deck-bio', 'Biology', 'alt', '2026-01-01T00:00:00.000Z', 'area-natur', 2)",
  "INSERT INTO decks (id, name, description, created_at, subject_area_id, sort_order) VALUES ('deck-alt', 'Alt', '', '2026-01-01T00:00:00.000Z', NULL, 7)",
];

describe('card import on the real host', () => {
  const host = useTestHostLifecycle(executable);

  beforeEach(async () => {
    await resetPageData(host());
  });

  it('reuses decks and areas by name, numbers new ones after the existing ones and creates one note per row', async () => {
    await seed(EXISTING);
    const { records } = parseCardImport(
      [
        'subject;subject_area_order;deck;deck_description;deck_order;type;front;back;accepted_answers;case_sensitive',
        'Andere;0;biology ;neu;9;;Zelle?;Einheit;;',
        'Neu;;Zellen; Aufbau ;;;Kern?;DNA;;',
        'neu;;Gene;;;typed-recall;Basen?;ATGC;a | b;yes',
        ';;Ohne;;;;F;B;;',
        ' natur ;;Natur2;;;;F2;B2;;',
        'Neu;;zellen;;;;Membran?;Lipide;;',
      ].join('\n'),
    );

    const heard = listenForContentChanges();
    expect(await importCardRecords(records)).toEqual({ importedCards: 6, createdDecks: 4 });
    expect(heard.count).toBe(1);

    expect(await rows('SELECT name, sort_order FROM subject_areas ORDER BY sort_order')).toEqual([
      { name: 'Natur', sort_order: 4 },
      { name: 'Neu', sort_order: 5 },
    ]);
    expect(
      await rows(
        `SELECT decks.name, decks.description, subject_areas.name AS area, decks.sort_order,
                (SELECT COUNT(*) FROM cards WHERE cards.deck_id = decks.id) AS cards
         FROM decks LEFT JOIN subject_areas ON subject_areas.id = decks.subject_area_id ORDER BY decks.name`,
      ),
    ).toEqual([
      { name: 'Alt', description: '', area: null, sort_order: 7, cards: 0 },
      { name: 'Biology', description: 'alt', area: 'Natur', sort_order: 2, cards: 1 },
      { name: 'Gene', description: '', area: 'Neu', sort_order: 1, cards: 1 },
      { name: 'Natur2', description: '', area: 'Natur', sort_order: 3, cards: 1 },
      { name: 'Ohne', description: '', area: null, sort_order: 8, cards: 1 },
      { name: 'Zellen', description: 'Aufbau', area: 'Neu', sort_order: 0, cards: 2 },
    ]);
    const [typed] = await rows("SELECT content_json FROM card_notes WHERE type = 'typed-recall'");
    expect(JSON.parse(String(typed.content_json))).toEqual({
      prompt: 'Basen?',
      expectedAnswer: 'ATGC',
      acceptedAnswers: ['a', 'b'],
      caseSensitive: true,
    });
    expect(await rows("SELECT COUNT(*) AS notes FROM card_notes WHERE type = 'basic'")).toEqual([{ notes: 5 }]);
  });

  it('takes back everything it created when a card fails part-way, and announces nothing', async () => {
    await seed([
      ...EXISTING,
      "CREATE TRIGGER refuse_card BEFORE INSERT ON cards WHEN NEW.front = 'Explode' BEGIN SELECT RAISE(ABORT, 'card refused'); END",
    ]);
    const before = await snapshot();
    const { records } = parseCardImport(
      [
        'subject_area;deck;front;back',
        'Neu;Zellen;Kern?;DNA',
        ';Biology;Zelle?;Einheit',
        'Anders;Chemie;Atom?;Teilchen',
        'Anders;Chemie;Explode;Boom',
        ';Später;Nie;erreicht',
      ].join('\n'),
    );

    const heard = listenForContentChanges();
    await expect(importCardRecords(records)).rejects.toEqual(expect.stringContaining('card refused'));
    expect(await snapshot()).toEqual(before);
    expect(heard.count).toBe(0);
  });
  it('reports the first failing row of many and keeps none of the cards that were under way beside it', async () => {
    await seed([
      "CREATE TRIGGER refuse_first BEFORE INSERT ON cards WHEN NEW.front = 'F3' BEGIN SELECT RAISE(ABORT, 'first refused'); END",
      "CREATE TRIGGER refuse_second BEFORE INSERT ON cards WHEN NEW.front = 'F5' BEGIN SELECT RAISE(ABORT, 'second refused'); END",
    ]);
    const before = await snapshot();
    const lines = ['deck;front;back'];
    for (let row = 1; row <= 40; row += 1) lines.push(`Deck ${row % 3};F${row};B${row}`);
    const { records } = parseCardImport(lines.join('\n'));

    await expect(importCardRecords(records)).rejects.toEqual(expect.stringContaining('first refused'));
    expect(await snapshot()).toEqual(before);
  });
});

// Sides as a file may hold them: white space that JavaScript and the host's note commands trim alike, and
// the characters only one of them trims (U+0085, U+FEFF), around and inside the text.
const SIDES: [string, string][] = [
  ['Frage', 'Antwort'],
  ['\u00a0Zelle?\u2003', '\u3000Einheit\u00a0'],
  ['\u0085Kern\u0085', '\ufeffDNA\ufeff'],
  ['a\u0085b', ' \u0085 c \u0085 '],
];

describe('imported cards against the note commands', () => {
  const host = useTestHostLifecycle(executable);

  beforeEach(async () => {
    await resetPageData(host());
  });

  it('stores every card as the note command for one card stores it', async () => {
    await seed([
      "INSERT INTO decks (id, name, description, created_at, sort_order) VALUES ('deck', 'Deck', '', '2026-01-01T00:00:00.000Z', 0)",
    ]);
    const records: CardTransferRecord[] = SIDES.flatMap(([front, back]) => [
      { deck: 'Deck', type: 'basic', front, back, acceptedAnswers: [], caseSensitive: false },
      { deck: 'Deck', type: 'typed-recall', front, back, acceptedAnswers: [` ${back} `, 'x'], caseSensitive: true },
    ]);
    for (const record of records) {
      if (record.type === 'basic') await createBasicNote('deck', record.front, record.back);
      else {
        await createTypedRecallNote('deck', {
          prompt: record.front,
          expectedAnswer: record.back,
          acceptedAnswers: record.acceptedAnswers,
          caseSensitive: record.caseSensitive,
        });
      }
    }
    await importCardRecords(records);

    const stored = await rows(
      `SELECT cards.front, cards.back, cards.template_key, card_notes.type, card_notes.content_json,
              card_notes.created_at = card_notes.updated_at AS unchanged, cards.created_at = card_notes.created_at AS same_time
       FROM cards JOIN card_notes ON card_notes.id = cards.note_id ORDER BY cards.rowid`,
    );
    expect(stored).toHaveLength(records.length * 2);
    expect(stored.slice(records.length)).toEqual(stored.slice(0, records.length));
  });
});

describe('runCardImport refusals', () => {
  const record: CardTransferRecord = {
    deck: 'D',
    type: 'basic',
    front: 'F',
    back: 'B',
    acceptedAnswers: [],
    caseSensitive: false,
  };
  const refusals: [string, Pick<CardImportDocument, 'records' | 'issues'>, string][] = [
    ['a document with issues', { records: [record], issues: [{ row: 3, code: 'missing-back' }] }, 'invalid-rows'],
    ['a document without records', { records: [], issues: [] }, 'no-importable-cards'],
  ];

  it.each(refusals)('refuses %s before touching the database', async (_name, parts, code) => {
    await expect(runCardImport({ sourceName: 'x.csv', deckCount: 1, ...parts })).rejects.toMatchObject({
      name: 'ImportExportError',
      code,
    });
  });
});
