import { describe, expect, it } from 'vitest';
import {
  type MultipleChoiceContent,
  createEmptyMultipleChoiceContent,
  isMultipleChoiceContentValid,
  multipleChoiceBackText,
  normalizeMultipleChoiceContent,
  parseMultipleChoiceContent,
  prepareMultipleChoiceContent,
  serializeMultipleChoiceContent,
} from './multipleChoice';

const content = (options: Array<[string, boolean]>, allowMultiple = false, prompt = 'Which?'): MultipleChoiceContent => ({
  prompt,
  options: options.map(([text, correct], index) => ({ id: `o${index}`, text, correct })),
  explanation: '',
  allowMultiple,
});

describe('isMultipleChoiceContentValid', () => {
  it.each([
    [
      'one of two correct',
      content([
        ['a', true],
        ['b', false],
      ]),
      true,
    ],
    [
      'one of four correct',
      content([
        ['a', false],
        ['b', false],
        ['c', true],
        ['d', false],
      ]),
      true,
    ],
    [
      'two of three correct, single',
      content([
        ['a', true],
        ['b', true],
        ['c', false],
      ]),
      false,
    ],
    [
      'two of three correct, multiple',
      content(
        [
          ['a', true],
          ['b', true],
          ['c', false],
        ],
        true,
      ),
      true,
    ],
    [
      'all correct, multiple',
      content(
        [
          ['a', true],
          ['b', true],
        ],
        true,
      ),
      false,
    ],
    [
      'none correct',
      content([
        ['a', false],
        ['b', false],
      ]),
      false,
    ],
    [
      'a blank option',
      content([
        ['a', true],
        [' ', false],
        ['c', false],
      ]),
      false,
    ],
    ['a single option', content([['a', true]]), false],
    [
      'a blank prompt',
      content(
        [
          ['a', true],
          ['b', false],
        ],
        false,
        '  ',
      ),
      false,
    ],
  ])('%s', (_name, value, valid) => {
    expect(isMultipleChoiceContentValid(value)).toBe(valid);
  });
});

describe('normalizeMultipleChoiceContent', () => {
  it('keeps usable options and names unnamed ones by their stored position', () => {
    const stored = {
      prompt: 'P',
      options: [{ id: '  ', text: 'a', correct: true }, 'junk', null, [1], { text: 'd', correct: 'yes' }, { id: ' x ', text: 5 }],
      allowMultiple: 1,
    };
    expect(normalizeMultipleChoiceContent(stored)).toEqual({
      prompt: 'P',
      options: [
        { id: 'option-1', text: 'a', correct: true },
        { id: 'option-5', text: 'd', correct: false },
        { id: ' x ', text: '', correct: false },
      ],
      explanation: '',
      allowMultiple: false,
    });
  });

  it.each([
    ['one usable option', { prompt: 'P', options: [{ id: 'a', text: 'only', correct: true }] }, 'P'],
    ['no options array', { prompt: 'P', options: 'a,b' }, 'P'],
    ['a value that is not an object', ['P'], 'fallback'],
  ])('falls back to the four empty options for %s', (_name, stored, prompt) => {
    expect(normalizeMultipleChoiceContent(stored, 'fallback')).toEqual(createEmptyMultipleChoiceContent(prompt));
  });

  it('reads blank or broken text as the empty content', () => {
    expect(parseMultipleChoiceContent('  ')).toEqual(createEmptyMultipleChoiceContent());
    expect(parseMultipleChoiceContent('{oops')).toEqual(createEmptyMultipleChoiceContent());
  });

  it('writes the keys in their fixed order', () => {
    const stored = {
      allowMultiple: true,
      explanation: 'e',
      options: [
        { correct: true, text: 'a', id: 'x' },
        { id: 'y', text: 'b' },
      ],
      prompt: 'p',
    };
    expect(serializeMultipleChoiceContent(stored)).toBe(
      '{"prompt":"p","options":[{"id":"x","text":"a","correct":true},{"id":"y","text":"b","correct":false}],"explanation":"e","allowMultiple":true}',
    );
  });
});

describe('prepareMultipleChoiceContent', () => {
  it('trims the texts and keeps ids, flags and order', () => {
    const prepared = prepareMultipleChoiceContent({
      prompt: ' Q ',
      options: [
        { id: 'b', text: ' two ', correct: true },
        { id: 'a', text: 'one\n', correct: false },
        { id: 'c', text: ' three', correct: true },
      ],
      allowMultiple: true,
    });
    expect(prepared).toEqual({
      prompt: 'Q',
      options: [
        { id: 'b', text: 'two', correct: true },
        { id: 'a', text: 'one', correct: false },
        { id: 'c', text: 'three', correct: true },
      ],
      explanation: '',
      allowMultiple: true,
    });
    expect(multipleChoiceBackText(prepared)).toBe('two | three');
  });

  it('refuses content that cannot be answered', () => {
    expect(() =>
      prepareMultipleChoiceContent(
        content(
          [
            ['a', true],
            ['b', true],
          ],
          true,
        ),
      ),
    ).toThrow('Multiple Choice is incomplete.');
    expect(() => prepareMultipleChoiceContent(createEmptyMultipleChoiceContent('Q'))).toThrow('Multiple Choice is incomplete.');
  });
});
