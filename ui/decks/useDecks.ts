import { logLabel } from '../platform';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useState } from 'react';
import { CONTENT_CHANGED_EVENT } from '../data/dataEvents';
import { useI18n } from '../i18n';
import { changeShownData, reloadQueries } from '../lib/query/dataChanges';
import { readFailed } from '../lib/query/loadState';
import { useOptimisticListSave } from '../lib/query/optimisticListSave';
import { useReloadOnWindowEvents } from '../lib/query/reloadOnWindowEvents';
import { removeDeckCover, setDeckCover } from './data/deckCovers';
import * as storedDecks from './data/decks';
import type { Deck, DeckInput } from './data/decks';
import { decksQuery } from './deckQueries';
import { reorderDecks } from './reorder';

export interface DecksState {
  decks: Deck[];
  loading: boolean;
  error: string | null;
  createDeck: (input: DeckInput) => Promise<Deck>;
  updateDeck: (deckId: string, input: DeckInput, coverFile: File | null, removeCover: boolean) => Promise<Deck>;
  moveDeck: (deckId: string, targetAreaId: string | null, targetIndex: number) => Promise<void>;
  deleteDeck: (deckId: string) => Promise<void>;
  deleteSubjectAreaWithDecks: (areaId: string) => Promise<void>;
  refresh: () => Promise<void>;
}

const DECKS_KEY = decksQuery.queryKey;
const NO_DECKS: Deck[] = [];
const RELOAD_EVENTS: readonly string[] = [CONTENT_CHANGED_EVENT];

export function useDecks(): DecksState {
  const { t } = useI18n();
  const client = useQueryClient();
  const decks = useQuery(decksQuery);
  useReloadOnWindowEvents(RELOAD_EVENTS, DECKS_KEY);
  const saveOrder = useOptimisticListSave<Deck>(DECKS_KEY, storedDecks.saveDeckOrder);
  // Shown until the next move or the next reload the page asks for.
  const [orderFailed, setOrderFailed] = useState(false);

  const refresh = useCallback(async () => {
    setOrderFailed(false);
    await reloadQueries(client, { queryKey: DECKS_KEY });
  }, [client]);

  const createDeck = useCallback(
    async (input: DeckInput) => {
      const deck = await storedDecks.createDeck(input);
      changeShownData<Deck[]>(client, DECKS_KEY, (shown) => [...shown, deck]);
      return deck;
    },
    [client],
  );

  const updateDeck = useCallback(
    async (deckId: string, input: DeckInput, coverFile: File | null, removeCover: boolean) => {
      await storedDecks.updateDeck(deckId, input);
      if (coverFile) await setDeckCover(deckId, coverFile);
      else if (removeCover) await removeDeckCover(deckId);
      const reloaded = await storedDecks.getDeck(deckId);
      changeShownData<Deck[]>(client, DECKS_KEY, (shown) => shown.map((deck) => (deck.id === deckId ? reloaded : deck)));
      return reloaded;
    },
    [client],
  );

  const moveDeck = useCallback(
    async (deckId: string, targetAreaId: string | null, targetIndex: number) => {
      const kept = client.getQueryData<Deck[]>(DECKS_KEY) ?? NO_DECKS;
      setOrderFailed(false);
      try {
        await saveOrder({ kept, next: reorderDecks(kept, deckId, targetAreaId, targetIndex) });
      } catch (failure) {
        console.error(logLabel('Deck order could not be saved:'), failure);
        setOrderFailed(true);
        throw failure;
      }
    },
    [client, saveOrder],
  );

  const deleteDeck = useCallback(
    async (deckId: string) => {
      await storedDecks.deleteDeck(deckId);
      // The views that follow content changes, this list included, reload on the event the delete sends.
      changeShownData<Deck[]>(client, DECKS_KEY, (shown) => shown.filter((deck) => deck.id !== deckId));
    },
    [client],
  );

  const deleteSubjectAreaWithDecks = useCallback(
    async (areaId: string) => {
      await storedDecks.deleteSubjectAreaWithDecks(areaId);
      changeShownData<Deck[]>(client, DECKS_KEY, (shown) => shown.filter((deck) => deck.subjectAreaId !== areaId));
    },
    [client],
  );

  const error = readFailed(decks) ? t('decks.errors.loadDecks') : orderFailed ? t('decks.subjectAreas.errors.deckOrder') : null;
  return {
    decks: decks.data ?? NO_DECKS,
    loading: decks.isPending,
    error,
    createDeck,
    updateDeck,
    moveDeck,
    deleteDeck,
    deleteSubjectAreaWithDecks,
    refresh,
  };
}
