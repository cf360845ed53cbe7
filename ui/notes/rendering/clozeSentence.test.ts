import { describe, expect, it } from 'vitest';
import { splitClozeQuestion } from './clozeSentence';

describe('splitClozeQuestion', () => {
  it.each([
    [
      'only the sentence with the gap is active when a full stop and a space end it',
      'Paris is the capital of `[…]`. It lies on the Seine.',
      { before: '', sentence: 'Paris is the capital of `[…]`.', after: 'It lies on the Seine.' },
    ],
    [
      'a point inside a number does not start a sentence',
      'Intro. Since version 1.5 the default is `[…]` now',
      { before: 'Intro.', sentence: 'Since version 1.5 the default is `[…]` now', after: '' },
    ],
    [
      'a line break bounds the sentence on both sides',
      'First line\nThe `[hint]` here\nLast line',
      { before: 'First line', sentence: 'The `[hint]` here', after: 'Last line' },
    ],
    [
      'a question mark at the very end closes the sentence',
      'Who wrote `[…]`?',
      { before: '', sentence: 'Who wrote `[…]`?', after: '' },
    ],
    [
      'a bold bracket counts as a gap and is drawn as code',
      'One. Two **[…]** three! Four',
      { before: 'One.', sentence: 'Two `[…]` three!', after: 'Four' },
    ],
    [
      'a text without a gap is the active sentence as a whole',
      '  No gap here. Nothing hidden.  ',
      { before: '', sentence: 'No gap here. Nothing hidden.', after: '' },
    ],
    [
      'only the first gap decides the sentence',
      'A `[…]` b. C `[…]` d.',
      { before: '', sentence: 'A `[…]` b.', after: 'C `[…]` d.' },
    ],
  ])('%s', (_name, question, parts) => {
    expect(splitClozeQuestion(question)).toEqual(parts);
  });
});
