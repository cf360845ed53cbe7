import { beforeEach, describe, expect, it } from 'vitest';
import { getDatabase } from '../data/database';
import { findTestHost, resetPageData, useTestHostLifecycle } from '../data/testing/testHost';
import { loadCardExportRecords } from './cardExport';

const executable = findTestHost();
const T = '2026-01-01T00:00:00.000Z';

const SEED = [
  `INSERT INTO subject_areas (id, name, sort_order, created_at) VALUES ('a1', 'Sprachen', 1, '${T}'), ('a0', 'Natur', 0, '${T}')`,
  `INSERT INTO decks (id, name, description, created_at, subject_area_id, sort_order) VALUES
     ('d-free', 'Frei', '', '${T}', NULL, 0),
     ('d-latin', 'latein', 'Vokabeln', '${T}', 'a1', 0),
     ('d-french', 'Französisch', '', '${T}', 'a1', 0),
     ('d-bio', 'Bio', '', '${T}', 'a0', 5)`,
  `INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES
     ('n-typed', 'd-latin', 'typed-recall', '{"prompt":"amare","expectedAnswer":"lieben","acceptedAnswers":["gern haben"],"caseSensitive":true}', '${T}', '${T}'),
     ('n-basic', 'd-french', 'basic', '{"front":"chat","back":"Katze"}', '${T}', '${T}'),
     ('n-reverse', 'd-french', 'reverse', '{}', '${T}', '${T}')`,
  `INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES
     ('c-free', 'd-free', 'ohne Note', 'ja', '${T}', NULL, 'basic'),
     ('c-typed', 'd-latin', 'amare', 'lieben', '2026-01-02T00:00:00.000Z', 'n-typed', 'typed-recall'),
     ('c-basic', 'd-french', 'chat', 'Katze', '${T}', 'n-basic', 'basic'),
     ('c-reverse', 'd-french', 'Katze', 'chat', '${T}', 'n-reverse', 'backward'),
     ('c-bio2', 'd-bio', 'später', 'zwei', '2026-01-03T00:00:00.000Z', NULL, 'basic'),
     ('c-bio1', 'd-bio', 'früher', 'eins', '${T}', NULL, 'basic')`,
];

describe('card export records on the real host', () => {
  const host = useTestHostLifecycle(executable);

  beforeEach(async () => {
    await resetPageData(host());
    const database = await getDatabase();
    for (const statement of SEED) await database.execute(statement);
  });

  it('lists grouped decks first by area and deck order, skips reverse cards and exports cards without a note as basic', async () => {
    const records = await loadCardExportRecords();
    expect(records.map((record) => [record.deck, record.front, record.type])).toEqual([
      ['Bio', 'früher', 'basic'],
      ['Bio', 'später', 'basic'],
      ['Französisch', 'chat', 'basic'],
      ['latein', 'amare', 'typed-recall'],
      ['Frei', 'ohne Note', 'basic'],
    ]);
    expect(records[3]).toEqual({
      deck: 'latein',
      deckDescription: 'Vokabeln',
      subjectArea: 'Sprachen',
      subjectAreaOrder: 1,
      deckOrder: 0,
      type: 'typed-recall',
      front: 'amare',
      back: 'lieben',
      acceptedAnswers: ['gern haben'],
      caseSensitive: true,
    });
    expect(records[4]).toMatchObject({ subjectArea: null, subjectAreaOrder: null, acceptedAnswers: [], caseSensitive: false });
  });

  it('keeps to one deck when asked', async () => {
    expect((await loadCardExportRecords('d-french')).map((record) => record.front)).toEqual(['chat']);
  });
});
