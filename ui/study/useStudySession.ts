import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useI18n } from '../i18n';
import type { Rating } from './fsrsCard';
import type { RatingPreview } from './fsrsScheduler';
import { SiblingInterleaving, takeRestInSlices } from './interleaveSiblings';
import { previewCardRatings, recordRating } from './recordRating';
import { sessionProgressPercent } from './sessionProgress';
import type { StudyCard } from './studyCard';
import { loadStudyCardContent } from './studyCardContent';
import { type QueuedCard, loadDueQueue } from './studyQueue';

export interface StudySession {
  /** The interleaved queue; its tail is still being placed for a moment after the first card shows. */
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

// Texts and images are read this many cards at a time, the next batch once the learner is this close to its start.
const CONTENT_BATCH = 200;
const CONTENT_AHEAD = 100;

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

  useEffect(() => {
    const load = ++generation.current;
    const isCurrent = () => load === generation.current;
    setLoading(true);
    setError(null);
    requested.current = 0;
    loadDueQueue(deckId)
      .then(async (queue) => {
        // Only the start of the order is placed before the first card shows; the rest follows in slices.
        const interleaving = new SiblingInterleaving(queue.cards, queue.siblingKeys, queue.siblingKeyCount, Math.random);
        const head = interleaving.take(CONTENT_BATCH);
        const first = await loadStudyCardContent(head, queue.moment);
        if (!isCurrent()) return;
        requested.current = first.length;
        setCards(head);
        setCount(queue.cards.length);
        setMoment(queue.moment);
        setContent(new Map(first.map((card, position) => [head[position].rowid, card])));
        setIndex(0);
        setRevealed(false);
        setLoading(false);
        const rest = await takeRestInSlices(interleaving, isCurrent);
        if (isCurrent() && rest.length > 0) setCards([...head, ...rest]);
      })
      .catch((loadError: unknown) => {
        if (!isCurrent()) return;
        console.error('[TAVORI Zirer] Study cards could not be loaded:', loadError);
        setCards([]);
        setCount(0);
        setContent(new Map());
        setIndex(0);
        setError(t('reviewSession.errors.loadCards'));
        setLoading(false);
      });
  }, [deckId, language, t]);

  useEffect(() => {
    const from = requested.current;
    if (loading || from >= cards.length || index + CONTENT_AHEAD < from) return;
    const load = generation.current;
    requested.current = Math.min(cards.length, from + CONTENT_BATCH);
    const batch = cards.slice(from, requested.current);
    loadStudyCardContent(batch, moment)
      .then((more) => {
        if (load !== generation.current) return;
        setContent(
          (shown) => new Map([...shown, ...more.map((card, position): [number, StudyCard] => [batch[position].rowid, card])]),
        );
      })
      .catch((loadError: unknown) => {
        if (load !== generation.current) return;
        console.error('[TAVORI Zirer] Study cards could not be loaded:', loadError);
        // Asked again at the next card, so one failed read does not leave a gap in the queue.
        requested.current = Math.min(requested.current, from);
        setError(t('reviewSession.errors.loadCards'));
      });
  }, [cards, index, loading, moment, t]);

  const queued = index < cards.length ? cards[index] : undefined;
  const current = queued === undefined ? undefined : content.get(queued.rowid);
  // A card not yet placed or whose content is still on its way shows the loading screen, unless reading it failed.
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
        console.error('[TAVORI Zirer] Rating could not be saved:', saveError);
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
