// Window events that tell the open views that stored data changed under them.

/** Cards, notes or decks written, deleted or imported: each of these can take reviews along. */
export const CONTENT_CHANGED_EVENT = 'tavori-learn:content-changed';

/** A rating and its review row were stored. */
export const REVIEW_SAVED_EVENT = 'tavori-learn:review-saved';

export function notifyContentChanged(): void {
  window.dispatchEvent(new Event(CONTENT_CHANGED_EVENT));
}

export function notifyReviewSaved(): void {
  window.dispatchEvent(new Event(REVIEW_SAVED_EVENT));
}
