import { logLabel } from '../platform';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import { REVIEW_SAVED_EVENT } from '../data/dataEvents';
import { useI18n } from '../i18n';
import { reloadQueries } from '../lib/query/dataChanges';
import { readFailed } from '../lib/query/loadState';
import { useReloadOnWindowEvents } from '../lib/query/reloadOnWindowEvents';
import { loadFsrsInsights } from './loadFsrsInsights';
import { loadStatisticsOverview } from './loadStatisticsOverview';
import type { FsrsInsights, StatisticsOverview } from './statisticsTypes';

export interface StatisticsState {
  overview: StatisticsOverview | null;
  insights: FsrsInsights | null;
  loading: boolean;
  error: string | null;
  refresh: () => Promise<void>;
}

const STATISTICS_KEY = 'statistics';
const ALL_STATISTICS = [STATISTICS_KEY] as const;
const RELOAD_EVENTS: readonly string[] = [REVIEW_SAVED_EVENT];

// Loads when shown, when the language changes and after every saved review; content changes are not followed.
export function useStatistics(): StatisticsState {
  const { locale, t } = useI18n();
  const client = useQueryClient();
  const todayLabel = t('statistics.forecast.today');
  const statistics = useQuery({
    queryKey: [STATISTICS_KEY, locale, todayLabel],
    queryFn: async () => {
      // The insights' reads go first: they are the longest.
      const [insights, overview] = await Promise.all([loadFsrsInsights(locale, todayLabel), loadStatisticsOverview()]);
      return { overview, insights };
    },
    meta: { failureLog: logLabel('Statistics could not be loaded:') },
  });
  useReloadOnWindowEvents(RELOAD_EVENTS, ALL_STATISTICS);
  const refresh = useCallback(() => reloadQueries(client, { queryKey: ALL_STATISTICS }), [client]);

  return {
    overview: statistics.data?.overview ?? null,
    insights: statistics.data?.insights ?? null,
    loading: statistics.isFetching,
    error: readFailed(statistics) ? t('statistics.errors.load') : null,
    refresh,
  };
}
