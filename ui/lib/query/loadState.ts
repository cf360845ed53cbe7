import type { UseQueryResult } from '@tanstack/react-query';

/** Whether the newest read failed; a read running again shows no failure until it ends. */
export function readFailed(result: Pick<UseQueryResult, 'isError' | 'isFetching'>): boolean {
  return result.isError && !result.isFetching;
}
