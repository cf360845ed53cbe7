import { QueryCache, QueryClient } from '@tanstack/react-query';
import type { DataChange } from './dataChanges';
import { releaseHeldObjectUrl } from './objectUrls';

declare module '@tanstack/react-query' {
  interface Register {
    queryMeta: {
      // Logged before a failed read; without it the failure alone is logged.
      failureLog?: string;
      // The changes after which a shown read runs again.
      reloadAfter?: readonly DataChange[];
      // The answer holds an object address, released with the read.
      holdsObjectUrl?: boolean;
    };
  }
}

/**
 * The page's one client. A read runs when its view is shown and after the changes it names, never on
 * its own: no retries, nothing on window focus or reconnect, and nothing kept once no view shows it,
 * so a view shown again starts afresh. The host is always there, so nothing waits for a network.
 */
export function createAppQueryClient(): QueryClient {
  const queryCache = new QueryCache({
    onError: (error, query) => {
      const label = query.meta?.failureLog;
      if (label === undefined) console.error(error);
      else console.error(label, error);
    },
  });
  queryCache.subscribe((event) => {
    if (event.type === 'removed') releaseHeldObjectUrl(event.query);
  });
  return new QueryClient({
    queryCache,
    defaultOptions: {
      queries: {
        retry: false,
        refetchOnWindowFocus: false,
        refetchOnReconnect: false,
        gcTime: 0,
        staleTime: 0,
        // A list shown is the very list read or set, so a change can tell whether a later one replaced it.
        structuralSharing: false,
        networkMode: 'always',
      },
      mutations: { retry: false, networkMode: 'always' },
    },
  });
}
