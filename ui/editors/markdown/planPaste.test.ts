import { describe, expect, it } from 'vitest';
import { planPaste } from './planPaste';
import { insertCodeBlock } from './textCommands';

const caretAt = (value: string, index = value.length) => ({ value, selectionStart: index, selectionEnd: index });

describe('planPaste', () => {
  it('fills the fence the code command just made before anything else', () => {
    const next = planPaste(insertCodeBlock(caretAt('')), { plain: '```\na\tb\nc\td\n```', htmlTable: '| x | y |' });
    expect(next?.value).toBe('\n\n```\na\tb\nc\td\n```\n\n');
  });

  it('inserts a converted web table as a block', () => {
    const next = planPaste(caretAt('Text'), { plain: 'a b', htmlTable: '| a | b |\n| --- | --- |' });
    expect(next?.value).toBe('Text\n\n| a | b |\n| --- | --- |');
  });

  it('inserts spreadsheet cells as a table block', () => {
    expect(planPaste(caretAt(''), { plain: 'a\tb\n1\t2', htmlTable: null })?.value).toBe('| a | b |\n| --- | --- |\n| 1 | 2 |');
  });

  it.each([
    ['a markdown table that holds tabs', '| a\t| b |\n| --- | --- |'],
    ['a single line with tabs', 'a\tb'],
    ['plain text', 'hello'],
  ])('leaves %s to the normal paste', (_name, plain) => {
    expect(planPaste(caretAt('x'), { plain, htmlTable: null })).toBeNull();
  });
});
