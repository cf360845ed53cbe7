import { describe, expect, it } from 'vitest';
import {
  type TextSelection,
  bulletPrefix,
  fillCodeBlock,
  insertBlock,
  insertCodeBlock,
  insertHeading,
  insertLink,
  numberedPrefix,
  prefixLines,
  quotePrefix,
  wrapSelection,
} from './textCommands';

const at = (value: string, selectionStart: number, selectionEnd = selectionStart): TextSelection => ({
  value,
  selectionStart,
  selectionEnd,
});

const selected = (state: TextSelection) => state.value.slice(state.selectionStart, state.selectionEnd);

describe('wrapping commands', () => {
  it.each([
    ['bold without selection', at('ab', 1), '**', '**', 'Fetter Text', 'a**Fetter Text**b', 'Fetter Text'],
    ['bold on a selection', at('one two', 4, 7), '**', '**', 'Fetter Text', 'one **two**', 'two'],
    ['italic', at('', 0), '*', '*', 'Kursiver Text', '*Kursiver Text*', 'Kursiver Text'],
    ['strikethrough', at('x', 0, 1), '~~', '~~', 'Text', '~~x~~', 'x'],
    ['inline formula', at('', 0), '$', '$', 'E = mc^2', '$E = mc^2$', 'E = mc^2'],
    ['a gap around a backwards selection', at('Paris is big', 8, 0), '{{c1::', '}}', 'Lücke', '{{c1::Paris is}} big', 'Paris is'],
  ])('%s', (_name, state, prefix, suffix, placeholder, value, keptSelected) => {
    const next = wrapSelection(state, prefix, suffix, placeholder);
    expect(next.value).toBe(value);
    expect(selected(next)).toBe(keptSelected);
  });

  it('code wraps in a fence that stands apart and keeps the placeholder selected', () => {
    const next = insertCodeBlock(at('intro', 5));
    expect(next.value).toBe('intro\n\n```\ncode\n```\n\n');
    expect(selected(next)).toBe('code');
  });

  it('link selects the placeholder target so that typing replaces it', () => {
    const withText = insertLink(at('see docs', 4, 8));
    expect(withText.value).toBe('see [docs](https://)');
    expect(selected(withText)).toBe('https://');
    expect(insertLink(at('', 0)).value).toBe('[Linktext](https://)');
  });
});

describe('line prefixes', () => {
  it.each([
    ['numbered list on three lines', numberedPrefix, at('a\nb\nc', 0, 5), '1. a\n2. b\n3. c'],
    ['bulleted list on two lines', bulletPrefix, at('x\ny', 0, 3), '- x\n- y'],
    ['quote without selection', quotePrefix, at('', 0), '> Text'],
  ])('%s', (_name, prefixOf, state, value) => {
    const next = prefixLines(state, prefixOf);
    expect(next.value).toBe(value);
    expect(next.selectionStart).toBe(value.length);
    expect(next.selectionEnd).toBe(value.length);
  });

  it('heading puts the caret after the inserted line, before the rest', () => {
    const next = insertHeading(at('Title\nbody', 0, 5));
    expect(next.value).toBe('## Title\nbody');
    expect(next.selectionStart).toBe(8);
  });
});

describe('insertBlock', () => {
  it.each([
    ['into empty text', at('', 0), 'B', 'B', 1],
    ['after text on the same line', at('ab', 2), 'B', 'ab\n\nB', 5],
    ['between lines that already break', at('a\n\nb', 2), 'B', 'a\nB\nb', 3],
    ['in the middle of a line', at('ab', 1), 'B', 'a\n\nB\n\nb', 6],
    ['replacing a selection', at('a xyz b', 2, 5), 'B', 'a \n\nB\n\n b', 7],
  ])('%s', (_name, state, block, value, caret) => {
    const next = insertBlock(state, block);
    expect(next.value).toBe(value);
    expect([next.selectionStart, next.selectionEnd]).toEqual([caret, caret]);
  });
});

describe('fillCodeBlock', () => {
  const afterCodeCommand = insertCodeBlock(at('', 0));

  it('replaces the empty fence with a pasted fenced block', () => {
    const next = fillCodeBlock(afterCodeCommand, '  ```js\nlet a = 1;\n```  ');
    expect(next?.value).toBe('\n\n```js\nlet a = 1;\n```\n\n');
    expect(next?.selectionStart).toBe('\n\n```js\nlet a = 1;\n```'.length);
  });

  it.each([
    ['plain code pasted', afterCodeCommand, 'let a = 1;'],
    ['the placeholder not selected', { ...afterCodeCommand, selectionEnd: afterCodeCommand.selectionStart }, '```\nx\n```'],
    ['a word "code" outside a fence', at('code', 0, 4), '```\nx\n```'],
  ])('leaves the paste alone for %s', (_name, state, pasted) => {
    expect(fillCodeBlock(state, pasted)).toBeNull();
  });
});
