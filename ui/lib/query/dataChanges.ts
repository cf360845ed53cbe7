import type { QueryClient, QueryFilters, QueryKey } from '@tanstack/react-query';

// What a read can follow besides the window events: cards, decks and areas written by this page.
export type DataChange = 'content';

/**
 * Runs the matching reads again from the start. A read still on its way is dropped first, so its
 * answer can never land after the newer one; this holds for a first read without data too.
 */
export async function reloadQueries(client: QueryClient, filters: QueryFilters): Promise<void> {
  await client.cancelQueries(filters);
  await client.invalidateQueries(filters);
}

/** Reloads the shown reads that follow the change; the others load afresh when next shown anyway. */
export function reloadAfter(client: QueryClient, change: DataChange): Promise<void> {
  return reloadQueries(client, { predicate: (query) => query.meta?.reloadAfter?.includes(change) ?? false });
}

/**
 * Changes what a read shows in place, at once. A read on its way started before the change and would
 * bring back the state from before it, so it is dropped and runs anew.
 */
export function changeShownData<T>(client: QueryClient, queryKey: QueryKey, change: (shown: T) => T): void {
  const reading = client.isFetching({ queryKey }) > 0;
  client.setQueryData<T>(queryKey, (shown) => (shown === undefined ? shown : change(shown)));
  if (reading) void reloadQueries(client, { queryKey });
}
