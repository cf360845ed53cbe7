import { logLabel } from '../../platform';
import { type QueryClient, useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useMemo, useState } from 'react';
import { useI18n } from '../../i18n';
import { notifyContentChanged } from '../../data/dataEvents';
import { changeShownData, reloadQueries } from '../../lib/query/dataChanges';
import { readFailed } from '../../lib/query/loadState';
import {
  createNoteCards,
  deleteCard as deleteStoredCard,
  loadDeckNoteContents,
  loadListedDeckCards,
  loadNoteDeckCards,
  updateNoteCards,
  withNoteContents,
  type DeckCard,
  type NoteContentCards,
  type NoteSaveOptions,
} from '../../notes/service';

export interface DeckCardsState {
  cards: DeckCard[];
  loading: boolean;
  /** Every card holds its note's content (the list alone needs only some of it). */
  contentReady: boolean;
  deleting: boolean;
  error: string | null;
  createCard: (front: string, back: string, options: NoteSaveOptions) => Promise<DeckCard>;
  updateCard: (cardId: string, front: string, back: string, options: NoteSaveOptions) => Promise<void>;
  /** `updateCard` without its reload, for a caller that writes more and reloads once afterwards. */
  writeCardUpdate: (cardId: string, front: string, back: string, options: NoteSaveOptions) => Promise<void>;
  deleteCard: (cardId: string) => Promise<void>;
  deleteCards: (cardIds: readonly string[]) => Promise<void>;
  refresh: () => Promise<void>;
  /** Reads again only the cards of the card's note (or the card alone, without a note), after a save. */
  refreshNote: (cardId: string, noteId: string | null) => Promise<void>;
}

const NO_CARDS: DeckCard[] = [];

// Each deck is its own read, so the cards of a deck no longer shown cannot land. The content the list
// does not need is read after it under the same key, so a reload of the cards reloads it too.
const deckCardsKey = (deckId: string) => ['deck-cards', deckId] as const;
const noteContentsKey = (deckId: string) => [...deckCardsKey(deckId), 'note-contents'] as const;

// The note's cards where the first of them was listed, or after the others for a note not listed yet.
function withNoteCards(shown: DeckCard[], isOfNote: (card: DeckCard) => boolean, fresh: DeckCard[]): DeckCard[] {
  const at = shown.findIndex(isOfNote);
  const others = shown.filter((card) => !isOfNote(card));
  if (at < 0) return [...others, ...fresh];
  const before = shown.slice(0, at).filter((card) => !isOfNote(card)).length;
  return [...others.slice(0, before), ...fresh, ...others.slice(before)];
}

function shownCards(client: QueryClient, deckId: string): DeckCard[] {
  const cards = client.getQueryData<DeckCard[]>(deckCardsKey(deckId)) ?? NO_CARDS;
  return withNoteContents(cards, client.getQueryData<Map<string, string>>(noteContentsKey(deckId)));
}

export function useDeckCards(deckId: string): DeckCardsState {
  const { t } = useI18n();
  const client = useQueryClient();
  const key = deckCardsKey(deckId);
  const cards = useQuery({
    queryKey: key,
    queryFn: () => loadListedDeckCards(deckId),
    meta: { failureLog: logLabel('Cards could not be loaded:') },
  });
  const contents = useQuery({
    queryKey: noteContentsKey(deckId),
    queryFn: () => loadDeckNoteContents(deckId),
    enabled: cards.isSuccess,
    meta: { failureLog: logLabel('Cards could not be loaded:') },
  });
  // Kept for the deck shown, so a save that changes one note parses and copies only that note's cards.
  const [made] = useState<NoteContentCards>(() => new WeakMap());
  const shown = useMemo(() => withNoteContents(cards.data ?? NO_CARDS, contents.data, made), [cards.data, contents.data, made]);
  const [deleting, setDeleting] = useState(false);
  // Shown until the next delete or reload.
  const [deleteFailed, setDeleteFailed] = useState(false);

  const refresh = useCallback(async () => {
    setDeleteFailed(false);
    await reloadQueries(client, { queryKey: deckCardsKey(deckId) });
  }, [client, deckId]);

  const refreshNote = useCallback(
    async (cardId: string, noteId: string | null) => {
      const fresh = await loadNoteDeckCards(deckId, noteId, cardId);
      const isOfNote = (card: DeckCard) => card.id === cardId || (noteId !== null && card.noteId === noteId);
      changeShownData<DeckCard[]>(client, deckCardsKey(deckId), (shown) => withNoteCards(shown, isOfNote, fresh));
      // The fresh cards hold the note's content; a copy read before the save must not stand in for it.
      if (noteId === null) return;
      changeShownData<Map<string, string>>(client, noteContentsKey(deckId), (contents) => {
        if (!contents.has(noteId)) return contents;
        const kept = new Map(contents);
        kept.delete(noteId);
        return kept;
      });
    },
    [client, deckId],
  );

  const createCard = useCallback(
    async (front: string, back: string, options: NoteSaveOptions) => {
      const created = await createNoteCards(deckId, front, back, options);
      const [first] = created;
      if (!first) throw new Error('Card mutation did not create a study card.');
      changeShownData<DeckCard[]>(client, deckCardsKey(deckId), (shown) => [...shown, ...created]);
      return first;
    },
    [client, deckId],
  );

  const writeCardUpdate = useCallback(
    async (cardId: string, front: string, back: string, options: NoteSaveOptions) => {
      await updateNoteCards(shownCards(client, deckId), cardId, front, back, options);
    },
    [client, deckId],
  );

  const updateCard = useCallback(
    async (cardId: string, front: string, back: string, options: NoteSaveOptions) => {
      await writeCardUpdate(cardId, front, back, options);
      await refresh();
    },
    [writeCardUpdate, refresh],
  );

  const deleteCards = useCallback(
    async (cardIds: readonly string[]) => {
      const ids = [...new Set(cardIds)];
      if (ids.length === 0) return;
      setDeleting(true);
      setDeleteFailed(false);
      try {
        for (const id of ids) await deleteStoredCard(id);
        const gone = new Set(ids);
        changeShownData<DeckCard[]>(client, deckCardsKey(deckId), (shown) => shown.filter((card) => !gone.has(card.id)));
      } catch (failure) {
        console.error(logLabel('Cards could not be deleted:'), failure);
        await reloadQueries(client, { queryKey: deckCardsKey(deckId) });
        setDeleteFailed(true);
        throw failure;
      } finally {
        setDeleting(false);
        // Also after a failure part way: the cards deleted before it are gone, and their reviews with them.
        notifyContentChanged();
      }
    },
    [client, deckId],
  );

  const deleteCard = useCallback((cardId: string) => deleteCards([cardId]), [deleteCards]);

  const error = deleteFailed
    ? t('decks.errors.deleteCards')
    : readFailed(cards) || readFailed(contents)
      ? t('decks.errors.loadCards')
      : null;
  return {
    cards: shown,
    loading: cards.isFetching,
    contentReady: contents.isSuccess && !contents.isFetching && !cards.isFetching,
    deleting,
    error,
    createCard,
    updateCard,
    writeCardUpdate,
    deleteCard,
    deleteCards,
    refresh,
    refreshNote,
  };
}
