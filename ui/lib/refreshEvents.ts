import { CONTENT_CHANGED_EVENT } from '../data/contentChanged';

export const REVIEW_SAVED_EVENT = 'tavori-learn:review-saved';

// Views that show cards, decks or due work load again on these.
export const CONTENT_OR_REVIEW_EVENTS: readonly string[] = [CONTENT_CHANGED_EVENT, REVIEW_SAVED_EVENT];

export const REVIEW_EVENTS: readonly string[] = [REVIEW_SAVED_EVENT];
