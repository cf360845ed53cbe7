import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useI18n } from '../i18n';
import type { Rating } from './fsrsCard';
import type { RatingPreview } from './fsrsScheduler';
import { interleaveSiblings } from './interleaveSiblings';
import { previewCardRatings, recordRating } from './recordRating';
import { sessionProgressPercent } from './sessionProgress';
import type { StudyCard } from './studyCard';
import { loadDueStudyCards } from './studyQueue';

export interface StudySession {
  cards: StudyCard[];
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

/** The queue of one deck, built when the session opens and again when the deck or the language changes. */
export function useStudySession(deckId: string): StudySession {
  const { language, t } = useI18n();
  const [cards, setCards] = useState<StudyCard[]>([]);
  const [index, setIndex] = useState(0);
  const [revealed, setRevealed] = useState(false);
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // A load or a rating that ends after a newer load began must not touch the newer queue.
  const generation = useRef(0);
  // The state flag reaches the buttons only after a render; a second click before it must not write twice.
  const savingNow = useRef(false);

  useEffect(() => {
    const load = ++generation.current;
    const isCurrent = () => load === generation.current;
    setLoading(true);
    setError(null);
    loadDueStudyCards(deckId)
      .then((loaded) => {
        if (!isCurrent()) return;
        setCards(interleaveSiblings(loaded));
        setIndex(0);
        setRevealed(false);
      })
      .catch((loadError: unknown) => {
        if (!isCurrent()) return;
        console.error('[TAVORI Zirer] Study cards could not be loaded:', loadError);
        setCards([]);
        setIndex(0);
        setError(t('reviewSession.errors.loadCards'));
      })
      .finally(() => {
        if (isCurrent()) setLoading(false);
      });
  }, [deckId, language, t]);

  const current = index < cards.length ? cards[index] : undefined;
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
    loading,
    saving,
    error,
    previews,
    finished: !loading && cards.length > 0 && index >= cards.length,
    progress: sessionProgressPercent(index, cards.length),
    rateCard,
  };
}
