import { useQueryClient, type QueryKey } from '@tanstack/react-query';
import { useCallback } from 'react';
import { useWindowEvents } from '../useWindowEvents';
import { reloadQueries } from './dataChanges';

/**
 * Runs the view's reads under `queryKey` again from the start on each of the window events.
 * `events` and `queryKey` should be constants.
 */
export function useReloadOnWindowEvents(events: readonly string[], queryKey: QueryKey): void {
  const client = useQueryClient();
  const reload = useCallback(() => void reloadQueries(client, { queryKey }), [client, queryKey]);
  useWindowEvents(events, reload);
}
