import { describe, expect, it } from 'vitest';
import {
  clozeAnswerText,
  clozeAnswers,
  clozeNumberFromTemplateKey,
  clozeNumbers,
  clozeQuestionText,
  deriveClozeVariants,
  isClozeTextValid,
  nextClozeNumber,
  parseClozeDeletions,
} from './cloze';

const gaps = (text: string) => parseClozeDeletions(text).map(({ number, answer, hint }) => ({ number, answer, hint }));

describe('parseClozeDeletions', () => {
  it.each([
    ['{{c1::Paris}}', [{ number: 1, answer: 'Paris', hint: null }]],
    ['{{c01::gap}}', [{ number: 1, answer: 'gap', hint: null }]],
    ['{{c12::x::the hint}}', [{ number: 12, answer: 'x', hint: 'the hint' }]],
    ['{{c1::a::b::c}}', [{ number: 1, answer: 'a', hint: 'b::c' }]],
    ['{{c1::f(x)={a}}}', [{ number: 1, answer: 'f(x)={a}', hint: null }]],
    ['{{c1::{x::y}}}', [{ number: 1, answer: '{x::y}', hint: null }]],
    ['{{c1::a}}}', [{ number: 1, answer: 'a', hint: null }]],
    ['{{c1::a {{c2::b}}', [{ number: 2, answer: 'b', hint: null }]],
    ['{{c1::}}', [{ number: 1, answer: '', hint: null }]],
    ['} {{c3::a}b}}', [{ number: 3, answer: 'a}b', hint: null }]],
    ['{{c0::zero}} {{c00::zero}} {{c::none}} {{c1:single}} {{c1::open', []],
    ['{{c\u0661::arabic digit}}', []],
    ['{{c99999999999999999999::too large}}', []],
  ])('finds the gaps of %j', (text, expected) => {
    expect(gaps(text)).toEqual(expected);
  });

  it('reports the span of each gap so the surrounding text stays intact', () => {
    const text = 'x {{c1::a}} y {{c2::b::h}}';
    expect(parseClozeDeletions(text).map(({ start, end }) => text.slice(start, end))).toEqual(['{{c1::a}}', '{{c2::b::h}}']);
  });
});

describe('cloze numbers', () => {
  it.each([
    ['{{c2::a}} {{c1::b}} {{c2::c}}', [2, 1], 3],
    ['{{c3::a}} {{c1::b}}', [3, 1], 4],
    ['{{c1::  }} {{c2::b}}', [2], 3],
    ['no gaps', [], 1],
  ])('of %j', (text, numbers, next) => {
    expect(clozeNumbers(text)).toEqual(numbers);
    expect(nextClozeNumber(text)).toBe(next);
  });
});

describe('isClozeTextValid', () => {
  it.each([
    ['{{c1::a}}', true],
    ['  {{c1::a}} and {{c2::b::hint}}  ', true],
    ['{{c1::a}} {{c2:: }}', false],
    ['{{c1::}}', false],
    ['plain text', false],
    ['   ', false],
    ['{{c0::a}}', false],
  ])('%j is %s', (text, valid) => {
    expect(isClozeTextValid(text)).toBe(valid);
  });
});

describe('cloze rendering', () => {
  const text = '{{c1::Paris}} is the capital of {{c2::France::country}}.';

  it('hides the asked gap and shows the others', () => {
    expect(clozeQuestionText(text, 1)).toBe('`[…]` is the capital of France.');
    expect(clozeQuestionText(text, 2)).toBe('Paris is the capital of `[country]`.');
    expect(clozeAnswerText(text, 1)).toBe('Paris is the capital of France.');
    expect(clozeAnswerText(text, 2)).toBe(clozeAnswerText(text, 1));
  });

  it.each([
    ['{{c2::a}} {{c1::b}} {{c2::c}}', 2, '`[…]` b `[…]`'],
    ['{{c1:: a ::  }}', 1, '`[…]`'],
    ['{{c1:: a :: h }}', 1, '`[h]`'],
    ['{{c1:: a }} {{c2::b}}', 2, ' a  `[…]`'],
    ['{{c1::a}}} {{c0::x}}', 1, '`[…]`} {{c0::x}}'],
  ])('renders %j for gap %i', (source, number, expected) => {
    expect(clozeQuestionText(source, number)).toBe(expected);
  });

  it('collects the trimmed answers of one number in text order', () => {
    expect(clozeAnswers('{{c1:: x }} {{c2::y}} {{c1::z}} {{c1::  }}', 1)).toEqual(['x', 'z']);
  });
});

describe('deriveClozeVariants', () => {
  it('makes one card per gap number from the trimmed text', () => {
    expect(deriveClozeVariants('  {{c2::a}} and {{c1::b::hint}} and {{c2::c}}\n')).toEqual([
      { number: 2, templateKey: 'cloze:c2', front: '`[…]` and b and `[…]`', back: 'a and b and c', answers: ['a', 'c'] },
      { number: 1, templateKey: 'cloze:c1', front: 'a and `[hint]` and c', back: 'a and b and c', answers: ['b'] },
    ]);
  });

  it('derives nothing when every gap is blank', () => {
    expect(deriveClozeVariants('{{c1:: }} {{c2::}}')).toEqual([]);
  });
});

describe('clozeNumberFromTemplateKey', () => {
  it.each([
    ['cloze:c1', 1],
    ['cloze:c42', 42],
    ['cloze:c0', null],
    ['cloze:c01', null],
    ['cloze:c', null],
    ['cloze:c1x', null],
    ['basic', null],
  ])('%j gives %s', (key, number) => {
    expect(clozeNumberFromTemplateKey(key)).toBe(number);
  });
});
