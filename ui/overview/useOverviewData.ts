import { useCallback, useEffect, useState } from 'react';
import { loadOverview } from './loadOverview';
import type { OverviewData } from './overviewTypes';
import { CONTENT_OR_REVIEW_EVENTS } from '../lib/refreshEvents';
import { createRequestTickets } from '../lib/requestTickets';
import { useWindowEvents } from '../lib/useWindowEvents';

export interface OverviewDataState {
  overview: OverviewData | null;
  loading: boolean;
  error: string | null;
  refresh: () => Promise<void>;
}

// A failed refresh keeps the data shown before; the error text follows the language it is given.
export function useOverviewData(errorText: string): OverviewDataState {
  const [tickets] = useState(createRequestTickets);
  const [overview, setOverview] = useState<OverviewData | null>(null);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);

  const refresh = useCallback(async () => {
    const isNewest = tickets.next();
    setLoading(true);
    setFailed(false);
    try {
      const result = await loadOverview();
      if (isNewest()) setOverview(result);
    } catch (error) {
      console.error(error);
      if (isNewest()) setFailed(true);
    } finally {
      if (isNewest()) setLoading(false);
    }
  }, [tickets]);

  useEffect(() => {
    void refresh();
    return () => tickets.retireAll();
  }, [refresh, tickets]);
  const refreshOnEvent = useCallback(() => void refresh(), [refresh]);
  useWindowEvents(CONTENT_OR_REVIEW_EVENTS, refreshOnEvent);

  return { overview, loading, error: failed ? errorText : null, refresh };
}
