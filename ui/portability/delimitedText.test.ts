import { describe, expect, it } from 'vitest';
import { countDelimiterOutsideQuotes, detectDelimiter, parseDelimitedRows } from './delimitedText';
import { ImportExportError } from './importExportError';

describe('detectDelimiter', () => {
  it.each([
    ['semicolons', 'deck;front;back\nA;b;c', ';'],
    ['commas', 'deck,front,back\r\nA,b,c', ','],
    ['no delimiter at all', 'deck\nA', '\t'],
    ['a tab beats commas inside quotes', 'deck\t"front, with, commas"\n', '\t'],
    ['a tie keeps the earlier candidate', 'a;b,c\n', ';'],
    ['tabs before semicolons on a tie', 'a\tb;c\n', '\t'],
    ['only the first line counts', 'deck,front\na;b;c;d;e', ','],
    ['a lone carriage return does not end the first line', 'a,b\rc;d;e', ';'],
    ['doubled quotes toggle twice', 'a;"x""y;z";b', ';'],
    ['blank lines before the header are passed over', '\n \t\r\n\ndeck;front;back\nA;b;c', ';'],
    ['a file of blank lines and delimiters alone', '\n\n;;\n\n', ';'],
    ['a file of blank lines alone', '\n  \n', '\t'],
  ])('%s', (_name, text, expected) => {
    expect(detectDelimiter(text)).toBe(expected);
  });

  it('counts only outside quotes', () => {
    expect(countDelimiterOutsideQuotes('a;"b;c";d', ';')).toBe(2);
    expect(countDelimiterOutsideQuotes('"a""";b', ';')).toBe(1);
  });
});

describe('parseDelimitedRows', () => {
  it.each([
    [
      'plain rows',
      'a;b\nc;d',
      [
        ['a', 'b'],
        ['c', 'd'],
      ],
    ],
    ['CRLF, CR and LF all end a row', 'a\r\nb\rc\nd', [['a'], ['b'], ['c'], ['d']]],
    ['a trailing line break adds no row', 'a;b\r\n', [['a', 'b']]],
    ['doubled quotes inside quotes', '"say ""hi""";x', [['say "hi"', 'x']]],
    ['line breaks and delimiters inside quotes stay in the cell', '"line 1\r\nline 2;x";y', [['line 1\r\nline 2;x', 'y']]],
    ['a quote in the middle of a cell opens quoting there', 'ab"c;d"e;f', [['abc;de', 'f']]],
    [
      'blank rows are dropped anywhere',
      '\n  ;\t\na;b\n;\n\nc;d\n',
      [
        ['a', 'b'],
        ['c', 'd'],
      ],
    ],
    ['an empty last cell still counts', 'a;', [['a', '']]],
    ['rows may differ in length', 'a;b;c\nd', [['a', 'b', 'c'], ['d']]],
    ['an empty quoted cell', '"";x', [['', 'x']]],
  ])('%s', (_name, text, expected) => {
    expect(parseDelimitedRows(text, ';')).toEqual(expected);
  });

  it('fails on a file that ends inside quotes', () => {
    expect(() => parseDelimitedRows('a;"open\nb;c', ';')).toThrow(
      expect.objectContaining({ name: 'ImportExportError', code: 'csv-unclosed-quote', message: 'csv-unclosed-quote' }),
    );
    expect(() => parseDelimitedRows('"', ',')).toThrow(ImportExportError);
  });
});
