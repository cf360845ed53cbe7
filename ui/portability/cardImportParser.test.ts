import { describe, expect, it } from 'vitest';
import { MAX_CARD_TEXT_BYTES, MAX_VALUE_BYTES } from '../data/valueLength';
import { countDistinctDecks, parseAcceptedAnswers, parseBooleanCell, parseCardImport, parseOrderCell } from './cardImportParser';

describe('cell readers', () => {
  it.each([
    ['3', 3],
    ['3.0', 3],
    ['1e1', 10],
    [' 0x1A ', 26],
    ['0', 0],
    ['-0', 0],
    ['', null],
    ['-1', null],
    ['2.5', null],
    ['x', null],
    ['Infinity', null],
    ['0b11', null],
  ])('order cell %j reads %j', (cell, expected) => {
    expect(parseOrderCell(cell)).toBe(expected);
  });

  it.each([
    ['true', true],
    [' YES ', true],
    ['1', true],
    ['false', false],
    ['no', false],
    ['', false],
    ['2', false],
  ])('boolean cell %j reads %j', (cell, expected) => {
    expect(parseBooleanCell(cell)).toBe(expected);
  });

  it('splits accepted answers at the bar and drops empty parts', () => {
    expect(parseAcceptedAnswers('a | | b')).toEqual(['a', 'b']);
    expect(parseAcceptedAnswers('')).toEqual([]);
  });
});

describe('parseCardImport', () => {
  it('reads the minimal columns, with header names in any case and order', () => {
    const text = '\uFEFFBack;  FRONT ;Deck;notes\nAntwort;Frage;Biologie;ignored';
    expect(parseCardImport(text)).toEqual({
      records: [{ deck: 'Biologie', type: 'basic', front: 'Frage', back: 'Antwort', acceptedAnswers: [], caseSensitive: false }],
      issues: [],
    });
  });

  it('reads every optional column into the record, members in order', () => {
    const text = [
      'subject;subject area order;deck;deck description;deck order;type;front;back;accepted answers;case sensitive',
      ' Natur ;2; Bio ; Zellen ;x;Typed-Recall; Hauptstadt? ; Paris ;Paname | | paris;YES',
      ';;Chemie;;;;F;B;;',
    ].join('\r\n');
    const { records, issues } = parseCardImport(text);
    expect(issues).toEqual([]);
    expect(records).toEqual([
      {
        deck: 'Bio',
        deckDescription: 'Zellen',
        subjectArea: 'Natur',
        subjectAreaOrder: 2,
        deckOrder: null,
        type: 'typed-recall',
        front: 'Hauptstadt?',
        back: 'Paris',
        acceptedAnswers: ['Paname', 'paris'],
        caseSensitive: true,
      },
      {
        deck: 'Chemie',
        deckDescription: '',
        subjectArea: null,
        subjectAreaOrder: null,
        deckOrder: null,
        type: 'basic',
        front: 'F',
        back: 'B',
        acceptedAnswers: [],
        caseSensitive: false,
      },
    ]);
    expect(Object.keys(records[0])).toEqual([
      'deck',
      'deckDescription',
      'subjectArea',
      'subjectAreaOrder',
      'deckOrder',
      'type',
      'front',
      'back',
      'acceptedAnswers',
      'caseSensitive',
    ]);
  });

  it('takes the first header cell that matches one of a column name', () => {
    const { records } = parseCardImport('subject,subject_area,deck,front,back\nFirst,Second,D,F,B');
    expect(records[0].subjectArea).toBe('First');
  });

  it('gives each bad row one issue, numbered without blank rows, and keeps going', () => {
    const text = [
      '',
      'deck\tfront\tback\ttype',
      ' \t\t',
      '\tF\tB\t',
      'D\t\t\t',
      'D\tF\t \tcloze',
      'D\tF\tB\tCLOZE',
      'D\tF\tB\t',
      'D\tF\tB\tmultiple-choice',
    ].join('\n');
    expect(parseCardImport(text).issues).toEqual([
      { row: 2, code: 'missing-deck' },
      { row: 3, code: 'missing-front' },
      { row: 4, code: 'missing-back' },
      { row: 5, code: 'unsupported-card-type', value: 'cloze' },
      { row: 7, code: 'unsupported-card-type', value: 'multiple-choice' },
    ]);
    expect(parseCardImport(text).records).toHaveLength(1);
  });

  it.each([
    ['only blank lines', '\n \r\n\t\t\n', 'empty-file'],
    ['blank lines and delimiters alone', '\n\n;;\n;\n', 'empty-file'],
    ['an empty file', '', 'empty-file'],
    ['a byte-order mark alone', '\uFEFF', 'empty-file'],
    ['no back column', 'deck;front\nA;B', 'missing-columns'],
    ['a missing deck column', 'front,back\nA,B', 'missing-columns'],
    ['an unclosed quote', 'deck;front;back\nA;"B;C', 'csv-unclosed-quote'],
  ])('refuses %s', (_name, text, code) => {
    expect(() => parseCardImport(text)).toThrow(expect.objectContaining({ name: 'ImportExportError', code }));
  });

  it('reads the header after blank first lines with the delimiter the header uses', () => {
    for (const text of [
      '\ndeck;front;back\nBio;a;b',
      '\r\n  \r\ndeck,front,back\r\nBio,a,b',
      '\uFEFF\n\ndeck\tfront\tback\nBio\ta\tb',
    ]) {
      expect(parseCardImport(text)).toEqual({
        records: [expect.objectContaining({ deck: 'Bio', front: 'a', back: 'b', type: 'basic' })],
        issues: [],
      });
    }
  });

  it('counts decks by trimmed, lower-cased name', () => {
    const { records } = parseCardImport('deck;front;back\nBio;a;b\n bio ;c;d\nChemie;e;f');
    expect(countDistinctDecks(records)).toBe(2);
  });
});

describe('cells the host could not read back', () => {
  const limit = 4096;
  const header = 'deck;front;back;deck_description;subject_area;accepted_answers;type';
  const fill = (bytes: number) => 'x'.repeat(bytes);

  it.each([
    ['a deck name', `${fill(limit + 1)};F;B;;;;basic`],
    ['a deck description', `D;F;B;${fill(limit + 1)};;;basic`],
    ['a subject area', `D;F;B;;${fill(limit + 1)};;basic`],
    ['a front', `D;${fill(limit + 1)};B;;;;basic`],
    ['a back in two-byte letters', `D;F;${'ä'.repeat(limit / 2 + 1)};;;;basic`],
    ['front and back that are too long together', `D;${fill(limit / 2)};${fill(limit / 2)};;;;basic`],
    ['accepted answers', `D;F;B;;;${fill(limit / 2)}|${fill(limit / 2)};typed-recall`],
  ])('refuse %s with an issue naming the row', (_, line) => {
    const { records, issues } = parseCardImport(`${header}\nD;ok;ok;;;;basic\n${line}`, limit);
    expect(records).toHaveLength(1);
    expect(issues).toEqual([{ row: 3, code: 'text-too-long' }]);
  });

  it('accepts names at the limit and card texts that leave room for the note around them', () => {
    const text = fill(limit / 2 - 1024);
    const { records, issues } = parseCardImport(`${header}\n${fill(limit)};${text};${text};;;;basic`, limit);
    expect(issues).toEqual([]);
    expect(records[0].front).toBe(text);
  });

  it('reports a missing field first, as before', () => {
    const { issues } = parseCardImport(`${header}\n;${fill(limit + 1)};B;;;;basic`, limit);
    expect(issues).toEqual([{ row: 2, code: 'missing-deck' }]);
  });

  it.each([
    ['a question', (text: string) => `D;${text};B`],
    ['an answer', (text: string) => `D;F;${text}`],
  ])(
    'holds %s to the card text limit by default, whatever its letters',
    (_, row) => {
      const atLimit = fill(MAX_CARD_TEXT_BYTES);
      const over = [
        fill(MAX_CARD_TEXT_BYTES + 1),
        'ä'.repeat(MAX_CARD_TEXT_BYTES / 2 + 1),
        '😀'.repeat(MAX_CARD_TEXT_BYTES / 4 + 1),
      ];
      expect(parseCardImport(`deck;front;back\n${row(atLimit)}`).issues).toEqual([]);
      for (const text of over) {
        expect(parseCardImport(`deck;front;back\n${row(text)}`).issues).toEqual([{ row: 2, code: 'text-too-long' }]);
      }
    },
    300_000,
  );

  it('holds cells to the database value length by default', () => {
    const { issues } = parseCardImport(`deck;front;back\nD;${fill(MAX_VALUE_BYTES + 1)};B`);
    expect(issues).toEqual([{ row: 2, code: 'text-too-long' }]);
  }, 300_000);
});
