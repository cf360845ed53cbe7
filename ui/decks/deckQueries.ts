import { logLabel } from '../platform';
import { queryOptions } from '@tanstack/react-query';
import { listDecks } from './data/decks';
import { listSubjectAreas } from './data/subjectAreas';

// The library's two reads. Decks follow every content change; areas are read again when the page asks.
export const decksQuery = queryOptions({
  queryKey: ['decks'],
  queryFn: listDecks,
  meta: { reloadAfter: ['content'], failureLog: logLabel('Decks could not be loaded:') },
});

export const subjectAreasQuery = queryOptions({
  queryKey: ['subject-areas'],
  queryFn: listSubjectAreas,
  meta: { failureLog: logLabel('Subject area operation failed:') },
});
