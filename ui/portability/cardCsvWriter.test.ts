import { describe, expect, it } from 'vitest';
import { buildCardCsv } from './cardCsvWriter';
import { parseCardImport } from './cardImportParser';
import type { CardTransferRecord } from './cardTransfer';

const HEADER =
  '"subject_area";"subject_area_order";"deck";"deck_description";"deck_order";"type";"front";"back";"accepted_answers";"case_sensitive"';

const typedRecall: CardTransferRecord = {
  deck: 'Geo',
  deckDescription: 'Städte',
  subjectArea: 'Welt',
  subjectAreaOrder: 0,
  deckOrder: 3,
  type: 'typed-recall',
  front: 'Sag "Paris"',
  back: 'Paris\r\nFrankreich',
  acceptedAnswers: ['paris', 'Paname'],
  caseSensitive: true,
};

const basicWithoutArea: CardTransferRecord = {
  deck: 'Ohne',
  subjectArea: null,
  subjectAreaOrder: null,
  deckOrder: 0,
  type: 'basic',
  front: 'a;b',
  back: 'c',
  acceptedAnswers: [],
  caseSensitive: false,
};

describe('buildCardCsv', () => {
  it('quotes every field, separates by semicolons and CRLF, and ends without a line break', () => {
    expect(buildCardCsv([typedRecall, basicWithoutArea])).toBe(
      [
        HEADER,
        '"Welt";"0";"Geo";"Städte";"3";"typed-recall";"Sag ""Paris""";"Paris\r\nFrankreich";"paris|Paname";"true"',
        '"";"";"Ohne";"";"0";"basic";"a;b";"c";"";"false"',
      ].join('\r\n'),
    );
  });

  it('writes only the header when there is nothing else', () => {
    expect(buildCardCsv([])).toBe(HEADER);
  });

  it('reads back as the same records', () => {
    const { records, issues } = parseCardImport(buildCardCsv([typedRecall, basicWithoutArea]));
    expect(issues).toEqual([]);
    expect(records).toEqual([typedRecall, { ...basicWithoutArea, deckDescription: '' }]);
  });

  it('splits an accepted answer that contains a bar on the way back', () => {
    const { records } = parseCardImport(buildCardCsv([{ ...typedRecall, acceptedAnswers: ['a|b'] }]));
    expect(records[0].acceptedAnswers).toEqual(['a', 'b']);
  });
});
