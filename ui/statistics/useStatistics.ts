import { useCallback, useEffect, useState } from 'react';
import { useI18n } from '../i18n';
import { REVIEW_EVENTS } from '../lib/refreshEvents';
import { createRequestTickets } from '../lib/requestTickets';
import { useWindowEvents } from '../lib/useWindowEvents';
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

// Loads when shown, when the language changes and after every saved review; content changes are not followed.
export function useStatistics(): StatisticsState {
  const { locale, t } = useI18n();
  const todayLabel = t('statistics.forecast.today');
  const [tickets] = useState(createRequestTickets);
  const [results, setResults] = useState<{ overview: StatisticsOverview; insights: FsrsInsights } | null>(null);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);

  const refresh = useCallback(async () => {
    const isNewest = tickets.next();
    setLoading(true);
    setFailed(false);
    try {
      const [overview, insights] = await Promise.all([loadStatisticsOverview(), loadFsrsInsights(locale, todayLabel)]);
      if (isNewest()) setResults({ overview, insights });
    } catch (error) {
      console.error('[TAVORI Zirer] Statistics could not be loaded:', error);
      if (isNewest()) setFailed(true);
    } finally {
      if (isNewest()) setLoading(false);
    }
  }, [locale, todayLabel, tickets]);

  useEffect(() => {
    void refresh();
    return () => tickets.retireAll();
  }, [refresh, tickets]);
  const refreshOnReview = useCallback(() => void refresh(), [refresh]);
  useWindowEvents(REVIEW_EVENTS, refreshOnReview);

  return {
    overview: results?.overview ?? null,
    insights: results?.insights ?? null,
    loading,
    error: failed ? t('statistics.errors.load') : null,
    refresh,
  };
}
