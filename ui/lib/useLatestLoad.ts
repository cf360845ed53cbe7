import { useCallback, useEffect, useState } from 'react';
import { createRequestTickets } from './requestTickets';
import { useWindowEvents } from './useWindowEvents';

export interface LatestLoadOptions {
  // Window events after which the load runs again; a constant list.
  events: readonly string[];
  // Whether every load shows the loading state, or only the first one.
  loadingOnEveryLoad: boolean;
  // Logged before a failure; without it the failure alone is logged.
  failureLabel?: string;
}

export interface LatestLoad<T> {
  value: T | null;
  loading: boolean;
  // Whether the newest load failed; the value of the load before it stays.
  failed: boolean;
  reload: () => Promise<void>;
}

/**
 * Runs `load` when shown, whenever `load` changes and after the given events. Only the newest load
 * counts: one that ends after a newer one began, or after the view went away, changes nothing.
 * `load` must be stable between renders (a `useCallback`).
 */
export function useLatestLoad<T>(load: () => Promise<T>, options: LatestLoadOptions): LatestLoad<T> {
  const { events, loadingOnEveryLoad, failureLabel } = options;
  const [tickets] = useState(createRequestTickets);
  const [value, setValue] = useState<T | null>(null);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);

  const reload = useCallback(async () => {
    const isNewest = tickets.next();
    if (loadingOnEveryLoad) setLoading(true);
    setFailed(false);
    try {
      const loaded = await load();
      if (isNewest()) setValue(() => loaded);
    } catch (error) {
      if (failureLabel === undefined) console.error(error);
      else console.error(failureLabel, error);
      if (isNewest()) setFailed(true);
    } finally {
      if (isNewest()) setLoading(false);
    }
  }, [load, loadingOnEveryLoad, failureLabel, tickets]);

  useEffect(() => {
    void reload();
    return () => tickets.retireAll();
  }, [reload, tickets]);
  const reloadOnEvent = useCallback(() => void reload(), [reload]);
  useWindowEvents(events, reloadOnEvent);

  return { value, loading, failed, reload };
}
