import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import { reloadQueries } from '../lib/query/dataChanges';
import { readFailed } from '../lib/query/loadState';
import { loadOverview } from './loadOverview';
import type { OverviewData } from './overviewTypes';

export interface OverviewDataState {
  overview: OverviewData | null;
  loading: boolean;
  error: string | null;
  refresh: () => Promise<void>;
}

const OVERVIEW_KEY = ['overview'] as const;

// A failed refresh keeps the data shown before; the error text follows the language it is given.
export function useOverviewData(errorText: string): OverviewDataState {
  const client = useQueryClient();
  const overview = useQuery({
    queryKey: OVERVIEW_KEY,
    queryFn: () => loadOverview(),
    meta: { reloadAfter: ['content', 'reviews'] },
  });
  const refresh = useCallback(() => reloadQueries(client, { queryKey: OVERVIEW_KEY }), [client]);
  return {
    overview: overview.data ?? null,
    loading: overview.isFetching,
    error: readFailed(overview) ? errorText : null,
    refresh,
  };
}
