import { QueryObserver, type QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { findTestHost, resetPageData, useTestHostLifecycle } from '../data/testing/testHost';
import { createAppQueryClient } from '../lib/query/appQueryClient';
import { reloadAfter, reloadQueries } from '../lib/query/dataChanges';
import { createDeck, listDecks } from './data/decks';
import { createSubjectArea, listSubjectAreas } from './data/subjectAreas';
import { decksQuery, subjectAreasQuery } from './deckQueries';

const executable = findTestHost();

interface Named {
  name: string;
}

interface Gate {
  promise: Promise<void>;
  open: () => void;
}

function gate(): Gate {
  let open = () => {};
  const promise = new Promise<void>((resolve) => (open = resolve));
  return { promise, open };
}

/**
 * The library's read as the app runs it, except that the read numbered `held` keeps its answer from the
 * host until `release()`: it answers after every later read, as a slow read on a busy machine would.
 */
function holdingOneRead<T>(read: () => Promise<T>, held: number) {
  const answered = gate();
  const released = gate();
  const settled = gate();
  let reads = 0;
  const queryFn = async () => {
    reads += 1;
    if (reads !== held) return read();
    try {
      const answer = await read();
      answered.open();
      await released.promise;
      return answer;
    } finally {
      settled.open();
    }
  };
  return { queryFn, answered: answered.promise, release: released.open, settled: settled.promise };
}

// Every step queued behind a settled read has run once the event loop comes round again.
const drained = () => new Promise((resolve) => setImmediate(resolve));

const LISTS = [
  {
    list: 'decks',
    query: decksQuery,
    read: (): Promise<Named[]> => listDecks(),
    add: () => createDeck({ name: 'Later', description: '' }),
    // The way the app reloads the decks after a change to the content.
    reload: (client: QueryClient) => reloadAfter(client, 'content'),
  },
  {
    list: 'subject areas',
    query: subjectAreasQuery,
    read: (): Promise<Named[]> => listSubjectAreas(),
    add: () => createSubjectArea('Later'),
    // The page's own reload of the areas.
    reload: (client: QueryClient) => reloadQueries(client, { queryKey: subjectAreasQuery.queryKey }),
  },
] as const;

describe('the library reads on the real host', () => {
  const host = useTestHostLifecycle(executable);
  let client: QueryClient;
  let unsubscribe = () => {};

  beforeEach(async () => {
    await resetPageData(host());
    client = createAppQueryClient();
  });

  afterEach(() => {
    unsubscribe();
    client.clear();
  });

  describe.each(LISTS)('$list', ({ query, read, add, reload }) => {
    const names = () => client.getQueryData<Named[]>(query.queryKey)?.map((row) => row.name);

    it.each([
      ['the first read, before anything is shown', 1],
      ['a read again while a list is shown', 2],
    ])('keeps a later read when %s answers after it', async (_case, held) => {
      const reads = holdingOneRead(read, held);
      const observer = new QueryObserver<Named[]>(client, { queryKey: query.queryKey, meta: query.meta, queryFn: reads.queryFn });
      const shown = new Promise<void>((resolve) => {
        unsubscribe = observer.subscribe((result) => {
          if (result.data !== undefined) resolve();
        });
      });
      if (held === 2) {
        await shown;
        void reload(client);
      }
      await reads.answered;

      await add();
      await reload(client);
      expect(names()).toEqual(['Later']);

      reads.release();
      await reads.settled;
      await drained();
      expect(names()).toEqual(['Later']);
      expect(observer.getCurrentResult()).toMatchObject({ isError: false, isFetching: false });
    });
  });
});
