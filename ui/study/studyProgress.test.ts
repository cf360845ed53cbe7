import { describe, expect, it } from 'vitest';
import { advanceStudy, NO_PROGRESS, shownProgress, type StudyProgress, type StudyStep } from './studyProgress';

const run = (steps: StudyStep[], from: StudyProgress = NO_PROGRESS) => steps.reduce(advanceStudy, from);

describe('study progress', () => {
  it('moves on after a saved rating and covers the answer again', () => {
    const state = run([
      { type: 'revealed', sessionId: 'a', revealed: true },
      { type: 'rating-started', sessionId: 'a' },
      { type: 'rated', sessionId: 'a' },
    ]);
    expect(shownProgress(state, 'a')).toMatchObject({ index: 1, revealed: false, saving: false, ratingFailed: false });
  });

  it('keeps the card after a failed rating until the next rating starts', () => {
    const failed = run([
      { type: 'rating-started', sessionId: 'a' },
      { type: 'rating-failed', sessionId: 'a' },
    ]);
    expect(shownProgress(failed, 'a')).toMatchObject({ index: 0, ratingFailed: true, saving: false });
    expect(advanceStudy(failed, { type: 'rating-started', sessionId: 'a' })).toMatchObject({ ratingFailed: false, saving: true });
  });

  it.each([
    ['saved', 'rated'],
    ['failed', 'rating-failed'],
  ] as const)('lets a rating %s after its session was replaced change nothing in the new one', (_outcome, type) => {
    const state = run([
      { type: 'revealed', sessionId: 'a', revealed: true },
      { type: 'rating-started', sessionId: 'a' },
      { type: 'rated', sessionId: 'a' },
      { type: 'rating-started', sessionId: 'a' },
      { type: 'revealed', sessionId: 'b', revealed: true },
      { type, sessionId: 'a' },
    ]);
    expect(shownProgress(state, 'b')).toMatchObject({ index: 0, revealed: true, ratingFailed: false, saving: false });
  });

  it('shows a new session from its start, whatever the one before reached', () => {
    const state = run([
      { type: 'rating-started', sessionId: 'a' },
      { type: 'rated', sessionId: 'a' },
      { type: 'revealed', sessionId: 'a', revealed: true },
    ]);
    expect(shownProgress(state, 'b')).toMatchObject({ index: 0, revealed: false });
    expect(shownProgress(state, null)).toMatchObject({ index: 0, revealed: false });
  });
});
