import { logLabel } from '../platform';
import { FolderPlus, Plus } from 'lucide-react';
import { useState } from 'react';
import { Button } from '../components/Button';
import { useI18n } from '../i18n';
import type { Deck, DeckInput } from './data/decks';
import type { SubjectArea } from './data/subjectAreas';
import { DeckDetailPage } from './detail/DeckDetailPage';
import { CreateDeckDialog } from './dialogs/CreateDeckDialog';
import { DeleteSubjectAreaDialog } from './dialogs/DeleteSubjectAreaDialog';
import { EditDeckDialog } from './dialogs/EditDeckDialog';
import { AlertBox } from '../components/AlertBox';
import { SubjectAreaDialog } from './dialogs/SubjectAreaDialog';
import { DeckLibrary } from './library/DeckLibrary';
import { useDecks } from './useDecks';
import { useSubjectAreas } from './useSubjectAreas';

const ignore = () => undefined;

export function DecksPage() {
  const { t } = useI18n();
  const decks = useDecks();
  const areas = useSubjectAreas();
  const [createOpen, setCreateOpen] = useState(false);
  const [createdDeck, setCreatedDeck] = useState<Deck | null>(null);
  const [editingDeck, setEditingDeck] = useState<Deck | null>(null);
  const [openedDeck, setOpenedDeck] = useState<Deck | null>(null);
  const [areaDialogOpen, setAreaDialogOpen] = useState(false);
  const [editingArea, setEditingArea] = useState<SubjectArea | null>(null);
  const [deletingArea, setDeletingArea] = useState<SubjectArea | null>(null);
  const [deletingBusy, setDeletingBusy] = useState(false);
  const [areaDeletionError, setAreaDeletionError] = useState<string | null>(null);

  if (openedDeck) {
    return (
      <DeckDetailPage
        deck={openedDeck}
        onBack={() => {
          setOpenedDeck(null);
          void decks.refresh();
        }}
      />
    );
  }

  const deleteDeck = async (deck: Deck) => {
    if (!window.confirm(t('decks.confirm.deleteDeck', { name: deck.name }))) return;
    try {
      await decks.deleteDeck(deck.id);
    } catch (failure) {
      console.error(logLabel('Deck could not be deleted:'), failure);
    }
    await areas.refresh();
  };

  const updateDeck = async (input: DeckInput, coverFile: File | null, removeCover: boolean) => {
    if (!editingDeck) return;
    const reloaded = await decks.updateDeck(editingDeck.id, input, coverFile, removeCover);
    setOpenedDeck((opened) => (opened?.id === reloaded.id ? reloaded : opened));
  };

  const openAreaDialog = (area: SubjectArea | null) => {
    setEditingArea(area);
    setAreaDialogOpen(true);
  };

  const saveArea = (name: string) =>
    editingArea ? areas.renameSubjectArea(editingArea.id, name) : areas.createSubjectArea(name);

  const areaDecks = deletingArea ? decks.decks.filter((deck) => deck.subjectAreaId === deletingArea.id) : [];

  const runAreaDeletion = async (
    steps: () => Promise<void>,
    errorKey: 'decks.subjectAreas.errors.delete' | 'decks.subjectAreas.errors.deleteContents',
  ) => {
    setDeletingBusy(true);
    setAreaDeletionError(null);
    try {
      await steps();
      await decks.refresh();
      setDeletingArea(null);
    } catch (failure) {
      console.error(logLabel('Subject area could not be deleted:'), failure);
      // The dialog stays open above the page, so the message belongs in it.
      setAreaDeletionError(t(errorKey));
      await Promise.allSettled([decks.refresh(), areas.refresh()]);
    } finally {
      setDeletingBusy(false);
    }
  };

  const deleteOnlyArea = (area: SubjectArea) =>
    runAreaDeletion(() => areas.deleteSubjectArea(area.id), 'decks.subjectAreas.errors.delete');

  // All or nothing: a failure leaves the area with all of its decks.
  const deleteAreaWithContents = (area: SubjectArea) =>
    runAreaDeletion(async () => {
      await decks.deleteSubjectAreaWithDecks(area.id);
      await areas.refresh();
    }, 'decks.subjectAreas.errors.deleteContents');

  const error = decks.error ?? areas.error;

  return (
    <div className="mx-auto flex min-h-full max-w-6xl flex-col gap-6 p-8" data-page="decks">
      <header className="flex flex-wrap items-end justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold tracking-tight">{t('decks.subjectAreas.pageTitle')}</h1>
          <p className="mt-1 text-sm text-muted-foreground">{t('decks.subjectAreas.pageSubtitle')}</p>
        </div>
        <div className="flex gap-2">
          <Button variant="outline" onClick={() => openAreaDialog(null)}>
            <FolderPlus aria-hidden="true" />
            {t('decks.subjectAreas.newArea')}
          </Button>
          <Button onClick={() => setCreateOpen(true)}>
            <Plus aria-hidden="true" />
            {t('decks.page.newDeck')}
          </Button>
        </div>
      </header>

      {error && <AlertBox>{error}</AlertBox>}

      <DeckLibrary
        decks={decks.decks}
        subjectAreas={areas.subjectAreas}
        loading={decks.loading || areas.loading}
        createdDeck={createdDeck}
        onCreate={() => setCreateOpen(true)}
        onOpen={setOpenedDeck}
        onEdit={setEditingDeck}
        onDelete={(deck) => void deleteDeck(deck)}
        onEditSubjectArea={openAreaDialog}
        onDeleteSubjectArea={setDeletingArea}
        onMoveDeck={(deckId, areaId, index) => void decks.moveDeck(deckId, areaId, index).catch(ignore)}
        onMoveSubjectArea={(areaId, index) => void areas.moveSubjectArea(areaId, index).catch(ignore)}
      />

      <CreateDeckDialog
        open={createOpen}
        subjectAreas={areas.subjectAreas}
        onClose={() => setCreateOpen(false)}
        onCreate={async (input) => {
          const deck = await decks.createDeck(input);
          setCreatedDeck(deck);
          return deck;
        }}
      />
      <EditDeckDialog
        open={editingDeck !== null}
        deck={editingDeck}
        subjectAreas={areas.subjectAreas}
        onClose={() => setEditingDeck(null)}
        onUpdate={updateDeck}
      />
      <SubjectAreaDialog open={areaDialogOpen} area={editingArea} onClose={() => setAreaDialogOpen(false)} onSave={saveArea} />
      {deletingArea && (
        <DeleteSubjectAreaDialog
          key={deletingArea.id}
          area={deletingArea}
          deckCount={areaDecks.length}
          cardCount={areaDecks.reduce((sum, deck) => sum + deck.cardCount, 0)}
          busy={deletingBusy}
          error={areaDeletionError}
          onClose={() => {
            setDeletingArea(null);
            setAreaDeletionError(null);
          }}
          onDeleteOnlyArea={() => void deleteOnlyArea(deletingArea)}
          onDeleteWithContents={() => void deleteAreaWithContents(deletingArea)}
        />
      )}
    </div>
  );
}
