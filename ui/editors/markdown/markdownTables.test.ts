import { describe, expect, it } from 'vitest';
import {
  buildEmptyMarkdownTable,
  looksLikeMarkdownTable,
  normalizeTableCell,
  rowsToMarkdownTable,
  tabSeparatedToMarkdown,
} from './markdownTables';

const shape = (table: string) => {
  const lines = table.split('\n');
  return { lines: lines.length, cells: lines[0].split(' | ').length };
};

describe('buildEmptyMarkdownTable', () => {
  it('writes numbered headers, a separator and empty body lines', () => {
    expect(buildEmptyMarkdownTable(2, 3)).toBe(
      ['| Spalte 1 | Spalte 2 | Spalte 3 |', '| --- | --- | --- |', '|  |  |  |', '|  |  |  |'].join('\n'),
    );
  });

  it.each([
    ['25 rows and 1 column', 25, 1, { lines: 22, cells: 2 }],
    ['an emptied rows field', 0, 4, { lines: 3, cells: 4 }],
    ['no number at all', Number.NaN, 50, { lines: 3, cells: 10 }],
  ])('clamps %s', (_name, rows, columns, expected) => {
    expect(shape(buildEmptyMarkdownTable(rows, columns))).toEqual(expected);
  });
});

describe('rowsToMarkdownTable', () => {
  it('pads short rows and normalises every cell', () => {
    expect(rowsToMarkdownTable([['Name', ' Wert\n  mit  Umbruch '], ['a|b'], ['x', 'y']])).toBe(
      ['| Name | Wert mit Umbruch |', '| --- | --- |', '| a\\|b |  |', '| x | y |'].join('\n'),
    );
  });

  it.each([
    ['no rows', []],
    ['a one-cell first row', [['only'], ['a', 'b']]],
  ])('gives nothing for %s', (_name, rows) => {
    expect(rowsToMarkdownTable(rows)).toBeNull();
  });

  it('normalizeTableCell collapses white space, trims and escapes bars', () => {
    expect(normalizeTableCell('\t a \u00a0 | b  ')).toBe('a \\| b');
  });
});

describe('tabSeparatedToMarkdown', () => {
  it('turns spreadsheet cells into a table with the first line as header', () => {
    expect(tabSeparatedToMarkdown('Land\tHauptstadt\r\n\r\nFrankreich\tParis\r\n')).toBe(
      ['| Land | Hauptstadt |', '| --- | --- |', '| Frankreich | Paris |'].join('\n'),
    );
  });

  it.each([
    ['a single line with tabs', 'a\tb\tc'],
    ['lines without any tab', 'one\ntwo'],
    ['a first line with one cell', 'title\na\tb'],
  ])('gives nothing for %s', (_name, text) => {
    expect(tabSeparatedToMarkdown(text)).toBeNull();
  });
});

describe('looksLikeMarkdownTable', () => {
  it.each([
    ['| a | b |\n| --- | --- |', true],
    ['a | b\n|:---|---|', true],
    ['| a | b |', false],
    ['x|y and |-- too short', false],
  ])('%j → %s', (text, expected) => {
    expect(looksLikeMarkdownTable(text)).toBe(expected);
  });
});
