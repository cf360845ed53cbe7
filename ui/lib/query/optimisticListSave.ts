import { useMutation, useQueryClient, type QueryKey } from '@tanstack/react-query';
import { reloadQueries } from './dataChanges';

export interface ListChange<T> {
  // The list shown before the change, and the one the change shows.
  kept: T[];
  next: T[];
}

/**
 * Saves a changed list that is shown at once. A failed save puts back the list from before, unless a
 * later change has replaced the shown list meanwhile: that one stored its own whole list, so only the
 * database knows what holds now and the list is read again.
 */
export function useOptimisticListSave<T>(queryKey: QueryKey, save: (next: T[]) => Promise<void>) {
  const client = useQueryClient();
  const mutation = useMutation({
    mutationFn: ({ next }: ListChange<T>) => save(next),
    onMutate: ({ next }) => {
      const reading = client.isFetching({ queryKey }) > 0;
      client.setQueryData(queryKey, next);
      // A read on its way would bring back the order from before the change; it runs again once saved.
      if (reading) void client.cancelQueries({ queryKey });
      return { reading };
    },
    onSuccess: (_saved, _change, context) => {
      if (context?.reading) void reloadQueries(client, { queryKey });
    },
    onError: (_failure, { kept, next }) => {
      if (client.getQueryData(queryKey) === next) client.setQueryData(queryKey, kept);
      else void reloadQueries(client, { queryKey });
    },
  });
  return mutation.mutateAsync;
}
