import { useLatestLoad } from '../lib/useLatestLoad';
import { loadOverview } from './loadOverview';
import type { OverviewData } from './overviewTypes';
import { CONTENT_OR_REVIEW_EVENTS } from '../lib/refreshEvents';

export interface OverviewDataState {
  overview: OverviewData | null;
  loading: boolean;
  error: string | null;
  refresh: () => Promise<void>;
}

const LOAD_OPTIONS = { events: CONTENT_OR_REVIEW_EVENTS, loadingOnEveryLoad: true } as const;

// A failed refresh keeps the data shown before; the error text follows the language it is given.
export function useOverviewData(errorText: string): OverviewDataState {
  const { value, loading, failed, reload } = useLatestLoad(loadOverview, LOAD_OPTIONS);
  return { overview: value, loading, error: failed ? errorText : null, refresh: reload };
}
