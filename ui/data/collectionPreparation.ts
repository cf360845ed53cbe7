// Said while the open works through the whole collection once (a file from an earlier version), so that
// the first screen can say why it waits. The detail is the interface language stored in the file.
export const COLLECTION_PREPARING_EVENT = 'tavori-learn:collection-preparing';

export interface CollectionPreparingDetail {
  storedLanguage: unknown;
}

export function announceCollectionPreparing(storedLanguage: unknown): void {
  window.dispatchEvent(new CustomEvent<CollectionPreparingDetail>(COLLECTION_PREPARING_EVENT, { detail: { storedLanguage } }));
}
