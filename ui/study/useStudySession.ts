import { holdingBackgroundReads } from '../data/database';
import { logLabel } from '../platform';
import { useQueries, useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useMemo, useReducer, useRef } from 'react';
import { useI18n } from '../i18n';
import type { Rating } from './fsrsCard';
import type { RatingPreview } from './fsrsScheduler';
import { PlacedQueue } from './placedQueue';
import { previewCardRatings, recordRating } from './recordRating';
import { sessionProgressPercent } from './sessionProgress';
import type { StudyCard } from './studyCard';
import { loadStudyCardContent } from './studyCardContent';
import { advanceStudy, NO_PROGRESS, shownProgress } from './studyProgress';
import { type QueuedCard, loadDueQueue } from './studyQueue';

export interface StudySession {
  /** The interleaved queue as far as it is placed: the next cards are placed as the learner nears them. */
  cards: QueuedCard[];
  /** The number of cards in the queue. */
  count: number;
  index: number;
  current: StudyCard | undefined;
  revealed: boolean;
  setRevealed: (revealed: boolean) => void;
  loading: boolean;
  saving: boolean;
  error: string | null;
  previews: RatingPreview[];
  finished: boolean;
  progress: number;
  rateCard: (rating: Rating) => Promise<void>;
}

// Cards are placed and their texts and images read this many at a time, the next batch once the learner is this close to its start.
const CONTENT_BATCH = 200;
const CONTENT_AHEAD = 100;

const LOAD_FAILURE_LOG = logLabel('Study cards could not be loaded:');

interface OpenedSession {
  queue: PlacedQueue;
  // The content of the first batch: the session shows nothing before its first card can be shown.
  first: StudyCard[];
}

async function openSession(deckId: string): Promise<OpenedSession> {
  const queue = new PlacedQueue(await loadDueQueue(deckId), CONTENT_BATCH, Math.random);
  return { queue, first: await loadStudyCardContent(queue.batch(0), queue.moment) };
}

// Batches asked for so far: the first, and each one whose start the learner is close to.
function batchesNeeded(queue: PlacedQueue | undefined, index: number): number {
  if (queue === undefined) return 0;
  return Math.min(queue.batchCount, Math.floor((index + CONTENT_AHEAD) / CONTENT_BATCH) + 1);
}

const contentKey = (queue: PlacedQueue, batch: number) => ['study-content', queue.id, batch] as const;

/**
 * The queue of one deck, built when the session opens and again when the deck or the language changes.
 * Nothing reads it again while it is shown: no change elsewhere reorders the cards under the learner.
 */
export function useStudySession(deckId: string): StudySession {
  const { language, t } = useI18n();
  const client = useQueryClient();
  const session = useQuery({
    queryKey: ['study-session', deckId, language],
    queryFn: () => openSession(deckId),
    staleTime: Infinity,
    meta: { failureLog: LOAD_FAILURE_LOG },
  });
  const queue = session.data?.queue;
  const [state, dispatch] = useReducer(advanceStudy, NO_PROGRESS);
  const progress = shownProgress(state, queue?.id ?? null);
  const { index } = progress;
  // The state flag reaches the buttons only after a render; a second click before it must not write twice.
  const savingNow = useRef(false);

  const needed = batchesNeeded(queue, index);
  // The first batch came with the queue; each later one is its own read, asked for once.
  const batches = useQueries({
    queries:
      queue === undefined
        ? []
        : Array.from({ length: Math.max(0, needed - 1) }, (_, offset) => ({
            queryKey: contentKey(queue, offset + 1),
            queryFn: () => loadStudyCardContent(queue.batch(offset + 1), queue.moment),
            staleTime: Infinity,
            meta: { failureLog: LOAD_FAILURE_LOG },
          })),
  });
  const cards = useMemo(
    () => (queue === undefined ? [] : Array.from({ length: needed }, (_, batch) => queue.batch(batch)).flat()),
    [queue, needed],
  );

  const count = queue?.count ?? 0;
  const batchOfIndex = Math.floor(index / CONTENT_BATCH);
  const contentOfBatch = batchOfIndex === 0 ? session.data?.first : batches[batchOfIndex - 1]?.data;
  const current = index < count ? contentOfBatch?.[index - batchOfIndex * CONTENT_BATCH] : undefined;
  // A failed batch is asked again once the learner has rated the next card; a rating under way hides it.
  const batchFailed = batches.some((batch) => batch.isError && !batch.isFetching) && !state.saving;
  const error = progress.ratingFailed
    ? t('reviewSession.errors.saveRating')
    : session.isError || batchFailed
      ? t('reviewSession.errors.loadCards')
      : null;
  const loading = session.isPending;
  // A card whose content is still on its way shows the loading screen, unless reading it failed.
  const waiting = index < count && current === undefined && error === null;
  const previews = useMemo(() => (current ? previewCardRatings(current.fsrsCard) : []), [current]);

  const setRevealed = useCallback(
    (revealed: boolean) => {
      if (queue !== undefined) dispatch({ type: 'revealed', sessionId: queue.id, revealed });
    },
    [queue],
  );

  const rateCard = useCallback(
    async (rating: Rating) => {
      if (!current || queue === undefined || savingNow.current) return;
      const sessionId = queue.id;
      savingNow.current = true;
      dispatch({ type: 'rating-started', sessionId });
      try {
        // A refresh still running from the previous rating sends no further reads until this one is saved.
        await holdingBackgroundReads(() => recordRating(current, rating));
      } catch (saveError) {
        console.error(logLabel('Rating could not be saved:'), saveError);
        dispatch({ type: 'rating-failed', sessionId });
        return;
      } finally {
        savingNow.current = false;
      }
      dispatch({ type: 'rated', sessionId });
      void client.refetchQueries({
        queryKey: ['study-content', sessionId],
        predicate: (query) => query.state.status === 'error',
      });
    },
    [client, current, queue],
  );

  return {
    cards,
    count,
    index,
    current,
    revealed: progress.revealed,
    setRevealed,
    loading: loading || waiting,
    saving: state.saving,
    error,
    previews,
    finished: !loading && count > 0 && index >= count,
    progress: sessionProgressPercent(index, count),
    rateCard,
  };
}
