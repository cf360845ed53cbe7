import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import { CONTENT_CHANGED_EVENT, REVIEW_SAVED_EVENT } from '../data/dataEvents';
import { reloadQueries } from '../lib/query/dataChanges';
import { readFailed } from '../lib/query/loadState';
import { useReloadOnWindowEvents } from '../lib/query/reloadOnWindowEvents';
import { loadOverview } from './loadOverview';
import type { OverviewData } from './overviewTypes';
import { useReloadWhenNextDue } from './reloadWhenNextDue';

export interface OverviewDataState {
  overview: OverviewData | null;
  loading: boolean;
  error: string | null;
  refresh: () => Promise<void>;
}

const OVERVIEW_KEY = ['overview'] as const;
const RELOAD_EVENTS: readonly string[] = [CONTENT_CHANGED_EVENT, REVIEW_SAVED_EVENT];

// A failed refresh keeps the data shown before; the error text follows the language it is given.
export function useOverviewData(errorText: string): OverviewDataState {
  const client = useQueryClient();
  const overview = useQuery({
    queryKey: OVERVIEW_KEY,
    queryFn: () => loadOverview(),
    meta: { reloadAfter: ['content'] },
  });
  useReloadOnWindowEvents(RELOAD_EVENTS, OVERVIEW_KEY);
  const refresh = useCallback(() => reloadQueries(client, { queryKey: OVERVIEW_KEY }), [client]);
  const reloadWhenDue = useCallback(() => void refresh(), [refresh]);
  useReloadWhenNextDue(overview.data?.decks, reloadWhenDue);
  return {
    overview: overview.data ?? null,
    loading: overview.isFetching,
    error: readFailed(overview) ? errorText : null,
    refresh,
  };
}
