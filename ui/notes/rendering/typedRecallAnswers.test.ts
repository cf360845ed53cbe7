import { describe, expect, it } from 'vitest';
import { getTypedRecallAnswers, isTypedAnswerCorrect, normalizeAnswer } from './typedRecallAnswers';

const answers = (expectedAnswer: string, acceptedAnswers: string[] = [], caseSensitive = false) => ({
  expectedAnswer,
  acceptedAnswers,
  caseSensitive,
});

describe('isTypedAnswerCorrect', () => {
  it.each([
    ['ß is not folded to ss', '  strasse  ', answers('Straße'), false],
    ['case is ignored by default', 'STRASSE', answers('strasse'), true],
    ['case counts when the note says so', 'STRASSE', answers('strasse', [], true), false],
    ['runs of white space count as one space', 'a   b', answers('a b'), true],
    ['white space inside the expected answer is collapsed too', 'a b', answers(' a \n\t b '), true],
    ['an accepted answer matches', 'Lutetia', answers('Paris', ['Lutetia']), true],
    ['compatibility forms are unified', 'ﬁne ２', answers('fine 2'), true],
    ['an empty input is never correct', '   ', answers(''), false],
    ['a different word is wrong', 'Rom', answers('Paris', ['Lutetia']), false],
  ])('%s', (_name, input, expected, correct) => {
    expect(isTypedAnswerCorrect(input, expected)).toBe(correct);
  });

  it('normalises by NFKC, trimming and collapsing white space', () => {
    expect(normalizeAnswer('\u00a0 Ｔｅｓｔ \u2003 text\n')).toBe('Test text');
  });
});

describe('getTypedRecallAnswers', () => {
  it('reads the three answer fields of typed-recall content', () => {
    const content = { prompt: 'Capital?', expectedAnswer: 'Paris', acceptedAnswers: ['Lutetia'], caseSensitive: true };
    expect(getTypedRecallAnswers(content, 'card back')).toEqual(answers('Paris', ['Lutetia'], true));
  });

  it.each([
    ['no content', null],
    ['content of another type', { front: 'a', back: 'b' }],
    ['a flag that is not a boolean', { prompt: 'p', expectedAnswer: 'e', acceptedAnswers: [], caseSensitive: 'yes' }],
    ['answers that are not a list', { prompt: 'p', expectedAnswer: 'e', acceptedAnswers: 'x', caseSensitive: false }],
  ])('falls back to the card back for %s', (_name, content) => {
    expect(getTypedRecallAnswers(content, 'card back')).toEqual(answers('card back'));
  });
});
