import { describe, expect, it } from 'vitest';
import { DICTIONARIES } from '../i18n';
import { CARD_CSV_COLUMNS, CARD_CSV_COLUMN_ORDER } from './cardCsvColumns';

const writtenNames = CARD_CSV_COLUMN_ORDER.map((column) => CARD_CSV_COLUMNS[column][0]);

describe('the card file columns', () => {
  it.each(Object.entries(DICTIONARIES))('are each named by the import hint in %s', (_, texts) => {
    const named = texts['importExport.import.columns'].match(/[a-z]+(_[a-z]+)*(?=[,.])/g);
    expect(new Set(named)).toEqual(new Set(writtenNames));
  });
});
