import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useI18n } from '../i18n';
import { logLabel } from '../platform';
import type { Rating } from './fsrsCard';
import type { RatingPreview } from './fsrsScheduler';
import { SiblingInterleaving } from './interleaveSiblings';
import { previewCardRatings, recordRating } from './recordRating';
import { sessionProgressPercent } from './sessionProgress';
import type { StudyCard } from './studyCard';
import { loadStudyCardContent } from './studyCardContent';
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

function placed(interleaving: SiblingInterleaving<number> | null, count: number): QueuedCard[] {
  return interleaving === null ? [] : interleaving.take(count).map((rowid) => ({ rowid }));
}

/** The queue of one deck, built when the session opens and again when the deck or the language changes. */
export function useStudySession(deckId: string): StudySession {
  const { language, t } = useI18n();
  const [cards, setCards] = useState<QueuedCard[]>([]);
  const [count, setCount] = useState(0);
  const [moment, setMoment] = useState(() => new Date());
  const [content, setContent] = useState<ReadonlyMap<number, StudyCard>>(() => new Map());
  const [index, setIndex] = useState(0);
  const [revealed, setRevealed] = useState(false);
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // A load or a rating that ends after a newer load began must not touch the newer queue.
  const generation = useRef(0);
  // The state flag reaches the buttons only after a render; a second click before it must not write twice.
  const savingNow = useRef(false);
  // Queue positions whose content has been asked for, from the start of the queue.
  const requested = useRef(0);
  const interleaving = useRef<SiblingInterleaving<number> | null>(null);

  useEffect(() => {
    const load = ++generation.current;
    const isCurrent = () => load === generation.current;
    setLoading(true);
    setError(null);
    requested.current = 0;
    loadDueQueue(deckId)
      .then(async (queue) => {
        const order = new SiblingInterleaving(queue.rowids, queue.siblingKeys, queue.siblingKeyCount, Math.random);
        const head = placed(order, CONTENT_BATCH);
        const first = await loadStudyCardContent(head, queue.moment);
        if (!isCurrent()) return;
        interleaving.current = order;
        requested.current = head.length;
        setCards(head);
        setCount(queue.rowids.length);
        setMoment(queue.moment);
        setContent(new Map(first.map((card, position) => [head[position].rowid, card])));
        setIndex(0);
        setRevealed(false);
      })
      .catch((loadError: unknown) => {
        if (!isCurrent()) return;
        console.error(logLabel('Study cards could not be loaded:'), loadError);
        interleaving.current = null;
        setCards([]);
        setCount(0);
        setContent(new Map());
        setIndex(0);
        setError(t('reviewSession.errors.loadCards'));
      })
      .finally(() => {
        if (isCurrent()) setLoading(false);
      });
  }, [deckId, language, t]);

  useEffect(() => {
    const from = requested.current;
    if (loading || from >= count || index + CONTENT_AHEAD < from) return;
    const load = generation.current;
    const known = from < cards.length;
    const batch = known ? cards.slice(from, from + CONTENT_BATCH) : placed(interleaving.current, CONTENT_BATCH);
    if (!known) setCards([...cards, ...batch]);
    requested.current = from + batch.length;
    loadStudyCardContent(batch, moment)
      .then((more) => {
        if (load !== generation.current) return;
        setContent(
          (shown) => new Map([...shown, ...more.map((card, position): [number, StudyCard] => [batch[position].rowid, card])]),
        );
      })
      .catch((loadError: unknown) => {
        if (load !== generation.current) return;
        console.error(logLabel('Study cards could not be loaded:'), loadError);
        // Asked again at the next card, so one failed read does not leave a gap in the queue.
        requested.current = Math.min(requested.current, from);
        setError(t('reviewSession.errors.loadCards'));
      });
  }, [cards, count, index, loading, moment, t]);

  const queued = index < cards.length ? cards[index] : undefined;
  const current = queued === undefined ? undefined : content.get(queued.rowid);
  // A card whose content is still on its way shows the loading screen, unless reading it failed.
  const waiting = index < count && current === undefined && error === null;
  const previews = useMemo(() => (current ? previewCardRatings(current.fsrsCard) : []), [current]);

  const rateCard = useCallback(
    async (rating: Rating) => {
      if (!current || savingNow.current) return;
      const load = generation.current;
      savingNow.current = true;
      setSaving(true);
      setError(null);
      try {
        await recordRating(current, rating);
        if (load !== generation.current) return;
        setIndex((position) => position + 1);
        setRevealed(false);
      } catch (saveError) {
        console.error(logLabel('Rating could not be saved:'), saveError);
        if (load === generation.current) setError(t('reviewSession.errors.saveRating'));
      } finally {
        savingNow.current = false;
        setSaving(false);
      }
    },
    [current, t],
  );

  return {
    cards,
    count,
    index,
    current,
    revealed,
    setRevealed,
    loading: loading || waiting,
    saving,
    error,
    previews,
    finished: !loading && count > 0 && index >= count,
    progress: sessionProgressPercent(index, count),
    rateCard,
  };
}
