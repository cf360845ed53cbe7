import { useCallback, useEffect, useRef, useState } from 'react';
import { notifyContentChanged } from '../../data/contentChanged';
import { useI18n } from '../../i18n';
import {
  createNoteCards,
  deleteCard as deleteStoredCard,
  loadDeckCards,
  updateNoteCards,
  type DeckCard,
  type NoteSaveOptions,
} from '../../notes/service';
import { logLabel } from '../../platform';

export interface DeckCardsState {
  cards: DeckCard[];
  loading: boolean;
  deleting: boolean;
  error: string | null;
  createCard: (front: string, back: string, options: NoteSaveOptions) => Promise<DeckCard>;
  updateCard: (cardId: string, front: string, back: string, options: NoteSaveOptions) => Promise<void>;
  deleteCard: (cardId: string) => Promise<void>;
  deleteCards: (cardIds: readonly string[]) => Promise<void>;
  refresh: () => Promise<void>;
}

export function useDeckCards(deckId: string): DeckCardsState {
  const { t } = useI18n();
  const [cards, setCards] = useState<DeckCard[]>([]);
  const [loading, setLoading] = useState(true);
  const [deleting, setDeleting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const texts = useRef(t);
  useEffect(() => {
    texts.current = t;
  }, [t]);
  const latestCards = useRef(cards);
  useEffect(() => {
    latestCards.current = cards;
  }, [cards]);
  // A load for a deck that is no longer shown must not land.
  const loadTicket = useRef(0);

  const refresh = useCallback(async () => {
    const ticket = ++loadTicket.current;
    setLoading(true);
    setError(null);
    try {
      const loaded = await loadDeckCards(deckId);
      if (ticket === loadTicket.current) setCards(loaded);
    } catch (failure) {
      console.error(logLabel('Cards could not be loaded:'), failure);
      if (ticket === loadTicket.current) setError(texts.current('decks.errors.loadCards'));
    } finally {
      if (ticket === loadTicket.current) setLoading(false);
    }
  }, [deckId]);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  const createCard = useCallback(
    async (front: string, back: string, options: NoteSaveOptions) => {
      const created = await createNoteCards(deckId, front, back, options);
      const [first] = created;
      if (!first) throw new Error('Card mutation did not create a study card.');
      setCards((current) => [...current, ...created]);
      notifyContentChanged();
      return first;
    },
    [deckId],
  );

  const updateCard = useCallback(
    async (cardId: string, front: string, back: string, options: NoteSaveOptions) => {
      await updateNoteCards(latestCards.current, cardId, front, back, options);
      notifyContentChanged();
      await refresh();
    },
    [refresh],
  );

  const deleteCards = useCallback(
    async (cardIds: readonly string[]) => {
      const ids = [...new Set(cardIds)];
      if (ids.length === 0) return;
      setDeleting(true);
      setError(null);
      try {
        for (const id of ids) await deleteStoredCard(id);
        const gone = new Set(ids);
        setCards((current) => current.filter((card) => !gone.has(card.id)));
      } catch (failure) {
        console.error(logLabel('Cards could not be deleted:'), failure);
        try {
          setCards(await loadDeckCards(deckId));
        } catch (reloadFailure) {
          console.error(logLabel('Cards could not be loaded:'), reloadFailure);
        }
        setError(texts.current('decks.errors.deleteCards'));
        throw failure;
      } finally {
        setDeleting(false);
        // Also after a failure part way: the cards deleted before it are gone.
        notifyContentChanged();
      }
    },
    [deckId],
  );

  const deleteCard = useCallback((cardId: string) => deleteCards([cardId]), [deleteCards]);

  return { cards, loading, deleting, error, createCard, updateCard, deleteCard, deleteCards, refresh };
}
