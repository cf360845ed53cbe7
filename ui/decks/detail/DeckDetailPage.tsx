import { memo, useCallback, useMemo, useState } from 'react';
import { CardEditorDialog } from '../../editors/CardEditorDialog';
import { useI18n } from '../../i18n';
import { ReviewSession } from '../../study/ReviewSession';
import type { Deck } from '../data/decks';
import { AlertBox } from '../../components/AlertBox';
import { groupLearningItems, learningItemCardIds } from '../../notes/service';
import { DeckDetailHeader } from './DeckDetailHeader';
import { EmptyDeckState } from './EmptyDeckState';
import { LearningItemView } from './items/LearningItemView';
import { LearningItemList } from './LearningItemList';
import { useBulkSelection } from './useBulkSelection';
import { useCardEditorController } from './useCardEditorController';
import { useDeckCards } from './useDeckCards';
import { useLearningItemSearch } from './useLearningItemSearch';

export interface DeckDetailPageProps {
  deck: Deck;
  onBack: () => void;
}

// A failed delete is already shown by the cards hook.
const ignore = () => undefined;

// Drawn again only when the item or its place changes, not on every key typed into the search.
const ShownLearningItem = memo(LearningItemView);

export function DeckDetailPage({ deck, onBack }: DeckDetailPageProps) {
  const { t } = useI18n();
  const deckCards = useDeckCards(deck.id);
  const items = useMemo(() => groupLearningItems(deckCards.cards), [deckCards.cards]);
  const search = useLearningItemSearch(items);
  const bulk = useBulkSelection(items);
  // The new card's id selects the item that holds it once the list has it.
  const { setSelectedItemId } = search;
  const onCardCreated = useCallback((cardId: string) => setSelectedItemId(cardId), [setSelectedItemId]);
  const editor = useCardEditorController({
    createCard: deckCards.createCard,
    writeCardUpdate: deckCards.writeCardUpdate,
    refreshNote: deckCards.refreshNote,
    onCardCreated,
  });
  const [studying, setStudying] = useState(false);
  // An edit asked for before every note's content is in opens once it is.
  const [editWaiting, setEditWaiting] = useState(false);
  const { contentReady, deleteCards } = deckCards;
  const { openEdit } = editor;
  const selected = search.selectedItem;
  if (editWaiting && contentReady) {
    setEditWaiting(false);
    if (selected) openEdit(selected.representative);
  }

  const editSelected = useCallback(() => {
    if (!selected) return;
    if (contentReady) openEdit(selected.representative);
    else setEditWaiting(true);
  }, [selected, contentReady, openEdit]);

  const deleteSelected = useCallback(() => {
    if (!selected || !window.confirm(t('decks.confirm.deleteLearningItem'))) return;
    deleteCards(learningItemCardIds(selected)).catch(ignore);
  }, [selected, deleteCards, t]);

  if (studying) return <ReviewSession deck={{ id: deck.id, name: deck.name }} onBack={() => setStudying(false)} />;

  const deleteSelection = async () => {
    const chosen = items.filter((item) => bulk.selectedIds.has(item.id));
    if (chosen.length === 0) return;
    const question =
      chosen.length === 1
        ? t('decks.confirm.deleteOneLearningItem')
        : t('decks.confirm.deleteLearningItems', { count: chosen.length });
    if (!window.confirm(question)) return;
    try {
      await deckCards.deleteCards(chosen.flatMap(learningItemCardIds));
      bulk.stopSelection();
    } catch {
      // Selection mode stays so the user can try again.
    }
  };

  return (
    <div className="mx-auto flex min-h-full max-w-6xl flex-col gap-6 p-8" data-page="deck-detail">
      <DeckDetailHeader
        deck={deck}
        learningItemCount={items.length}
        cardCount={deckCards.cards.length}
        loading={deckCards.loading}
        onBack={onBack}
        onStartStudy={() => setStudying(true)}
        onCreateCard={editor.openCreate}
      />
      {deckCards.error && <AlertBox>{deckCards.error}</AlertBox>}
      {!deckCards.loading && items.length > 0 && (
        <div className="grid items-start gap-6 lg:grid-cols-[minmax(16rem,22rem)_minmax(0,1fr)]">
          <LearningItemList
            items={items}
            filteredItems={search.filteredItems}
            search={search.search}
            selectedItemId={search.selectedItemId}
            bulk={bulk}
            deleting={deckCards.deleting}
            onSearchChange={search.setSearch}
            onSelect={search.setSelectedItemId}
            onEditSelected={editSelected}
            onDeleteSelection={() => void deleteSelection()}
          />
          {selected && contentReady && (
            <ShownLearningItem
              item={selected}
              current={items.indexOf(selected) + 1}
              total={items.length}
              onEdit={editSelected}
              onDelete={deleteSelected}
            />
          )}
        </div>
      )}
      {!deckCards.loading && items.length === 0 && <EmptyDeckState onCreate={editor.openCreate} />}
      <CardEditorDialog
        open={editor.editorOpen}
        card={editor.editingCard}
        onClose={editor.closeEditor}
        onSave={editor.saveEditor}
      />
    </div>
  );
}
