import { useRef, useState } from 'react';
import type { CardMedia, CardSide } from '../../data/cardMedia';
import type { CardType } from '../../notes/content';
import type { CardEditorValues, DeckCard } from '../../notes/service';
import type { EditorMode } from '../typeEditorProps';
import { logLabel } from '../../platform';
import { messageOf } from '../../lib/messageOf';
import { MAX_CARD_TEXT_BYTES, fitsOneValue } from '../../data/valueLength';
import { canSaveCardEditor } from './cardEditorValidity';
import { type EditorTexts, draftTextsAfterCreate, editorInitialValues, sharesOneText, switchType } from './editorTexts';
import { useMediaDraft } from './useMediaDraft';

export interface CardEditorFormOptions {
  open: boolean;
  card: DeckCard | null | undefined;
  onSave: (values: CardEditorValues) => Promise<void> | void;
  onClose: () => void;
  /** Shown for a failure that is not an error object, such as a host command's text. */
  generalErrorText: string;
  /** Shown instead of saving a question or an answer longer than a card holds. */
  textTooLongText: string;
}

const NO_MEDIA: readonly CardMedia[] = [];
const SAVE_FAILURE_LOG = logLabel('Karte konnte nicht gespeichert werden:');

export function useCardEditorForm({ open, card, onSave, onClose, generalErrorText, textTooLongText }: CardEditorFormOptions) {
  const editing = card != null;
  const [mode, setMode] = useState<EditorMode>('edit');
  const [type, setType] = useState<CardType>('basic');
  const [texts, setTexts] = useState<EditorTexts>({ front: '', back: '' });
  // What the user wrote in a text type, given back when a type with stored content is left.
  const [written, setWritten] = useState<EditorTexts>({ front: '', back: '' });
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [draftRevision, setDraftRevision] = useState(0);
  const media = useMediaDraft(card?.frontMedia ?? NO_MEDIA, card?.backMedia ?? NO_MEDIA);
  // Guards against a second save started before the first one's state reached the screen.
  const savingNow = useRef(false);

  // Opening, or another card while open, starts from that card's values, before anything is drawn.
  const session = open ? `open:${card?.id ?? ''}` : 'closed';
  const [seenSession, setSeenSession] = useState('closed');
  if (session !== seenSession) {
    setSeenSession(session);
    if (open) {
      setMode('edit');
      setType(card?.type ?? 'basic');
      const initial = editorInitialValues(card);
      setTexts(initial);
      setWritten(initial);
      media.reset();
      setError(null);
      setDraftRevision((revision) => revision + 1);
    }
  }

  const validity = {
    type,
    front: texts.front,
    back: texts.back,
    frontImageCount: media.existingFront.length + media.frontFiles.length,
    backImageCount: media.existingBack.length + media.backFiles.length,
    pendingFrontCount: media.frontFiles.length,
  };
  const canSave = canSaveCardEditor(validity);

  const changeType = (next: CardType) => {
    if (editing || next === type) return;
    const switched = switchType(type, next, texts, written);
    setType(next);
    media.reset();
    setTexts(switched.texts);
    setWritten(switched.written);
  };

  const save = async () => {
    if (!canSave || savingNow.current) return;
    if (![texts.front, sharesOneText(type) ? texts.front : texts.back].every((text) => fitsOneValue(text, MAX_CARD_TEXT_BYTES))) {
      setError(textTooLongText);
      return;
    }
    savingNow.current = true;
    setSaving(true);
    setError(null);
    const wasEditing = editing;
    const values: CardEditorValues = {
      type,
      front: texts.front,
      back: sharesOneText(type) ? texts.front : texts.back,
      frontFiles: media.frontFiles,
      backFiles: media.backFiles,
      removedMedia: media.removedMedia,
    };
    try {
      await onSave(values);
      if (wasEditing) {
        onClose();
      } else {
        setMode('edit');
        media.reset();
        setTexts(draftTextsAfterCreate(type));
        setWritten({ front: '', back: '' });
        setDraftRevision((revision) => revision + 1);
      }
    } catch (failure) {
      console.error(SAVE_FAILURE_LOG, failure);
      setError(messageOf(failure, { hostText: false }) ?? generalErrorText);
    } finally {
      savingNow.current = false;
      setSaving(false);
    }
  };

  return {
    editing,
    mode,
    setMode: (next: EditorMode) => setMode(next === 'preview' && !canSave ? 'edit' : next),
    type,
    changeType,
    front: texts.front,
    back: texts.back,
    setFront: (front: string) => setTexts((current) => ({ ...current, front })),
    setBack: (back: string) => setTexts((current) => ({ ...current, back })),
    media,
    addFiles: (side: CardSide, files: File[]) => media.addFiles(side, files),
    saving,
    error,
    draftRevision,
    canSave,
    save,
  };
}
