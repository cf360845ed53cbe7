import { useCallback, useEffect, useRef, useState } from 'react';
import { CONTENT_CHANGED_EVENT } from '../data/contentChanged';
import { useI18n } from '../i18n';
import { logLabel } from '../platform';
import * as decksData from './decksData';
import type { Deck, DeckInput } from './decksData';
import { reorderDecks } from './reorder';

export interface DecksState {
  decks: Deck[];
  loading: boolean;
  error: string | null;
  createDeck: (input: DeckInput) => Promise<Deck>;
  updateDeck: (deckId: string, input: DeckInput, coverFile: File | null, removeCover: boolean) => Promise<Deck>;
  moveDeck: (deckId: string, targetAreaId: string | null, targetIndex: number) => Promise<void>;
  deleteDeck: (deckId: string) => Promise<void>;
  refresh: () => Promise<void>;
}

export function useDecks(): DecksState {
  const { t } = useI18n();
  const [decks, setDecksState] = useState<Deck[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  // The list as last shown, so a failed move can tell whether a later change has replaced it.
  const shown = useRef<Deck[]>([]);
  const setDecks = useCallback((next: Deck[] | ((current: Deck[]) => Deck[])) => {
    const value = typeof next === 'function' ? next(shown.current) : next;
    shown.current = value;
    setDecksState(value);
  }, []);
  const texts = useRef(t);
  useEffect(() => {
    texts.current = t;
  }, [t]);

  const refresh = useCallback(async () => {
    setError(null);
    try {
      setDecks(await decksData.listDecks());
    } catch (failure) {
      console.error(logLabel('Decks could not be loaded:'), failure);
      setError(texts.current('decks.errors.loadDecks'));
    } finally {
      setLoading(false);
    }
  }, [setDecks]);

  useEffect(() => {
    void refresh();
    const reload = () => void refresh();
    window.addEventListener(CONTENT_CHANGED_EVENT, reload);
    return () => window.removeEventListener(CONTENT_CHANGED_EVENT, reload);
  }, [refresh]);

  const createDeck = useCallback(
    async (input: DeckInput) => {
      const deck = await decksData.createDeck(input);
      setDecks((current) => [...current, deck]);
      return deck;
    },
    [setDecks],
  );

  const updateDeck = useCallback(
    async (deckId: string, input: DeckInput, coverFile: File | null, removeCover: boolean) => {
      await decksData.updateDeck(deckId, input);
      if (coverFile) await decksData.setDeckCover(deckId, coverFile);
      else if (removeCover) await decksData.removeDeckCover(deckId);
      const reloaded = await decksData.getDeck(deckId);
      setDecks((current) => current.map((deck) => (deck.id === deckId ? reloaded : deck)));
      return reloaded;
    },
    [setDecks],
  );

  const moveDeck = useCallback(
    async (deckId: string, targetAreaId: string | null, targetIndex: number) => {
      const kept = shown.current;
      const moved = reorderDecks(kept, deckId, targetAreaId, targetIndex);
      setDecks(moved);
      setError(null);
      try {
        await decksData.saveDeckOrder(moved);
      } catch (failure) {
        console.error(logLabel('Deck order could not be saved:'), failure);
        // A later move already stored its own whole list; only the database knows what holds now.
        if (shown.current === moved) setDecks(kept);
        else void refresh();
        setError(texts.current('decks.subjectAreas.errors.deckOrder'));
        throw failure;
      }
    },
    [refresh, setDecks],
  );

  const deleteDeck = useCallback(
    async (deckId: string) => {
      await decksData.deleteDeck(deckId);
      setDecks((current) => current.filter((deck) => deck.id !== deckId));
    },
    [setDecks],
  );

  return { decks, loading, error, createDeck, updateDeck, moveDeck, deleteDeck, refresh };
}
