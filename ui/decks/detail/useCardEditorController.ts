import { useCallback, useState } from 'react';
import { addCardMedia, deleteCardMedia } from '../../data/cardMedia';
import { noteSaveOptions, type CardEditorValues, type DeckCard, type NoteSaveOptions } from '../../notes/service';

export interface CardEditorControllerOptions {
  createCard: (front: string, back: string, options: NoteSaveOptions) => Promise<DeckCard>;
  /** Writes an edit without reloading the deck: the save reads the note again once, after the images too. */
  writeCardUpdate: (cardId: string, front: string, back: string, options: NoteSaveOptions) => Promise<void>;
  /** Reads the saved note's cards again, once its images are stored too. */
  refreshNote: (cardId: string, noteId: string | null) => Promise<void>;
  onCardCreated: (cardId: string) => void;
}

export interface CardEditorController {
  editorOpen: boolean;
  editingCard: DeckCard | null;
  openCreate: () => void;
  openEdit: (card: DeckCard) => void;
  closeEditor: () => void;
  saveEditor: (values: CardEditorValues) => Promise<void>;
}

// Removals first, all of them; then the additions, which take consecutive positions per side.
async function storeImageChanges(cardId: string, values: CardEditorValues): Promise<void> {
  await Promise.all(values.removedMedia.map((media) => deleteCardMedia(media)));
  await Promise.all([
    ...values.frontFiles.map((file) => addCardMedia(cardId, 'front', file)),
    ...values.backFiles.map((file) => addCardMedia(cardId, 'back', file)),
  ]);
}

export function useCardEditorController({
  createCard,
  writeCardUpdate,
  refreshNote,
  onCardCreated,
}: CardEditorControllerOptions): CardEditorController {
  const [editorOpen, setEditorOpen] = useState(false);
  const [editingCard, setEditingCard] = useState<DeckCard | null>(null);

  const openCreate = useCallback(() => {
    setEditingCard(null);
    setEditorOpen(true);
  }, []);

  const openEdit = useCallback((card: DeckCard) => {
    setEditingCard(card);
    setEditorOpen(true);
  }, []);

  const closeEditor = useCallback(() => {
    setEditorOpen(false);
    setEditingCard(null);
  }, []);

  // Image-occlusion notes carry their image in the note, never as card images.
  const saveEditor = useCallback(
    async (values: CardEditorValues) => {
      const options = noteSaveOptions(values);
      const takesCardImages = values.type !== 'image-occlusion';
      if (editingCard) {
        await writeCardUpdate(editingCard.id, values.front, values.back, options);
        if (takesCardImages) await storeImageChanges(editingCard.id, values);
        await refreshNote(editingCard.id, editingCard.noteId);
      } else {
        const created = await createCard(values.front, values.back, options);
        if (takesCardImages) await storeImageChanges(created.id, values);
        onCardCreated(created.id);
        await refreshNote(created.id, created.noteId);
      }
    },
    [editingCard, createCard, writeCardUpdate, refreshNote, onCardCreated],
  );

  return { editorOpen, editingCard, openCreate, openEdit, closeEditor, saveEditor };
}
