import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useI18n } from '../i18n';
import type { Rating } from './fsrsCard';
import type { RatingPreview } from './fsrsScheduler';
import { interleaveSiblingsInSlices } from './interleaveSiblings';
import { previewCardRatings, recordRating } from './recordRating';
import { sessionProgressPercent } from './sessionProgress';
import type { StudyCard } from './studyCard';
import { loadStudyCardContent } from './studyCardContent';
import { type QueuedCard, loadDueQueue } from './studyQueue';

export interface StudySession {
  cards: QueuedCard[];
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
  const [content, setContent] = useState<ReadonlyMap<string, StudyCard>>(() => new Map());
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
      .then(async (loaded) => {
        const queue = await interleaveSiblingsInSlices(loaded);
        const first = await loadStudyCardContent(queue.slice(0, CONTENT_BATCH));
        if (!isCurrent()) return;
        requested.current = first.length;
        setCards(queue);
        setContent(new Map(first.map((card) => [card.id, card])));
        setIndex(0);
        setRevealed(false);
      })
      .catch((loadError: unknown) => {
        if (!isCurrent()) return;
        console.error('[TAVORI Zirer] Study cards could not be loaded:', loadError);
        setCards([]);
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
    if (loading || from >= cards.length || index + CONTENT_AHEAD < from) return;
    const load = generation.current;
    requested.current = Math.min(cards.length, from + CONTENT_BATCH);
    loadStudyCardContent(cards.slice(from, requested.current))
      .then((more) => {
        if (load !== generation.current) return;
        setContent((shown) => new Map([...shown, ...more.map((card): [string, StudyCard] => [card.id, card])]));
      })
      .catch((loadError: unknown) => {
        if (load !== generation.current) return;
        console.error('[TAVORI Zirer] Study cards could not be loaded:', loadError);
        // Asked again at the next card, so one failed read does not leave a gap in the queue.
        requested.current = Math.min(requested.current, from);
        setError(t('reviewSession.errors.loadCards'));
      });
  }, [cards, index, loading, t]);

  const queued = index < cards.length ? cards[index] : undefined;
  const current = queued === undefined ? undefined : content.get(queued.id);
  // A card whose content is still on its way shows the loading screen, unless reading it failed.
  const waiting = queued !== undefined && current === undefined && error === null;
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
    index,
    current,
    revealed,
    setRevealed,
    loading: loading || waiting,
    saving,
    error,
    previews,
    finished: !loading && cards.length > 0 && index >= cards.length,
    progress: sessionProgressPercent(index, cards.length),
    rateCard,
  };
}
