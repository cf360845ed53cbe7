import { describe, expect, it } from 'vitest';
import { deriveReverseVariants, isReverseContentValid, normalizeReverseContent, toReverseContent } from './reverse';
import { normalizeAcceptedAnswers, normalizeTypedRecallContent } from './typedRecall';

describe('reverse notes', () => {
  it('derive both directions from the trimmed sides', () => {
    expect(deriveReverseVariants({ sideA: ' Hund ', sideB: 'dog\n' })).toEqual([
      { templateKey: 'reverse:a-to-b', front: 'Hund', back: 'dog' },
      { templateKey: 'reverse:b-to-a', front: 'dog', back: 'Hund' },
    ]);
  });

  it.each([[{ sideA: 'a', sideB: ' ' }], [{ sideA: '', sideB: 'b' }]])('derive nothing with a blank side: %j', (content) => {
    expect(deriveReverseVariants(content)).toEqual([]);
    expect(isReverseContentValid(content)).toBe(false);
  });

  it('read each side that is not text from its fallback', () => {
    expect(toReverseContent({ sideA: 'A', sideB: 2 }, 'front', 'back')).toEqual({ sideA: 'A', sideB: 'back' });
    expect(normalizeReverseContent(null)).toEqual({ sideA: '', sideB: '' });
  });
});

describe('typed recall', () => {
  it('keeps each accepted answer once, trimmed and in order', () => {
    expect(normalizeAcceptedAnswers([' a ', 'a', '', '  ', 'b', 'A'])).toEqual(['a', 'b', 'A']);
  });

  it('trims prompt and answer and keeps the case flag', () => {
    expect(
      normalizeTypedRecallContent({ prompt: ' P ', expectedAnswer: ' E\n', acceptedAnswers: [' x', 'x '], caseSensitive: true }),
    ).toEqual({ prompt: 'P', expectedAnswer: 'E', acceptedAnswers: ['x'], caseSensitive: true });
  });
});
