/**
 * The learner's way through one session's queue. Each step names the session it belongs to: a step of
 * the learner starts the shown session's progress afresh when the progress was another session's, and
 * a rating that ends after its session was replaced changes nothing.
 */
export interface StudyProgress {
  sessionId: string | null;
  index: number;
  revealed: boolean;
  ratingFailed: boolean;
  // Not tied to a session: a save still running keeps the buttons busy whichever queue is shown.
  saving: boolean;
}

export type StudyStep =
  | { type: 'revealed'; sessionId: string; revealed: boolean }
  | { type: 'rating-started'; sessionId: string }
  | { type: 'rated'; sessionId: string }
  | { type: 'rating-failed'; sessionId: string };

export const NO_PROGRESS: StudyProgress = { sessionId: null, index: 0, revealed: false, ratingFailed: false, saving: false };

function progressOf(state: StudyProgress, sessionId: string): StudyProgress {
  return state.sessionId === sessionId ? state : { ...NO_PROGRESS, sessionId, saving: state.saving };
}

export function advanceStudy(state: StudyProgress, step: StudyStep): StudyProgress {
  switch (step.type) {
    case 'revealed':
      return { ...progressOf(state, step.sessionId), revealed: step.revealed };
    case 'rating-started':
      return { ...progressOf(state, step.sessionId), saving: true, ratingFailed: false };
    case 'rated':
      if (state.sessionId !== step.sessionId) return { ...state, saving: false };
      return { ...state, saving: false, index: state.index + 1, revealed: false };
    case 'rating-failed':
      if (state.sessionId !== step.sessionId) return { ...state, saving: false };
      return { ...state, saving: false, ratingFailed: true };
  }
}

/** What the shown session sees: progress kept for another session counts as none. */
export function shownProgress(state: StudyProgress, sessionId: string | null): StudyProgress {
  return sessionId !== null && state.sessionId === sessionId ? state : { ...NO_PROGRESS, saving: state.saving };
}
