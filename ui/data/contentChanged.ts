// Tells the views that list decks, cards or due work to load again.
export const CONTENT_CHANGED_EVENT = 'tavori-learn:content-changed';

export function notifyContentChanged(): void {
  window.dispatchEvent(new Event(CONTENT_CHANGED_EVENT));
}
