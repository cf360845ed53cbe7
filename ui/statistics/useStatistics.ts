import { useCallback } from 'react';
import { useI18n } from '../i18n';
import { REVIEW_EVENTS } from '../lib/refreshEvents';
import { useLatestLoad } from '../lib/useLatestLoad';
import { logLabel } from '../platform';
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

const LOAD_OPTIONS = {
  events: REVIEW_EVENTS,
  loadingOnEveryLoad: true,
  failureLabel: logLabel('Statistics could not be loaded:'),
} as const;

// Loads when shown, when the language changes and after every saved review; content changes are not followed.
export function useStatistics(): StatisticsState {
  const { locale, t } = useI18n();
  const todayLabel = t('statistics.forecast.today');
  const load = useCallback(async () => {
    // The insights' reads go first: they are the longest.
    const [insights, overview] = await Promise.all([loadFsrsInsights(locale, todayLabel), loadStatisticsOverview()]);
    return { overview, insights };
  }, [locale, todayLabel]);
  const { value, loading, failed, reload } = useLatestLoad(load, LOAD_OPTIONS);

  return {
    overview: value?.overview ?? null,
    insights: value?.insights ?? null,
    loading,
    error: failed ? t('statistics.errors.load') : null,
    refresh: reload,
  };
}
