import { logLabel } from '../../platform';
import { useCallback, useRef, useState } from 'react';
import { validateImageFile } from '../../data/imageFiles';
import { useI18n } from '../../i18n';
import { messageOf } from '../../lib/messageOf';
import { usePickedFileUrl } from '../../lib/query/objectUrls';
import type { Deck, DeckInput } from '../data/decks';

export interface DeckEditFormOptions {
  open: boolean;
  deck: Deck | null;
  onClose: () => void;
  onUpdate: (input: DeckInput, coverFile: File | null, removeCover: boolean) => Promise<unknown>;
}

export interface DeckEditForm {
  name: string;
  setName: (name: string) => void;
  description: string;
  setDescription: (description: string) => void;
  subjectAreaId: string;
  setSubjectAreaId: (areaId: string) => void;
  coverFile: File | null;
  coverPreview: string | null;
  removeCover: boolean;
  valid: boolean;
  saving: boolean;
  error: string | null;
  selectCover: (file: File) => void;
  removeCurrentCover: () => void;
  save: () => Promise<void>;
}

export function useDeckEditForm({ open, deck, onClose, onUpdate }: DeckEditFormOptions): DeckEditForm {
  const { t } = useI18n();
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [subjectAreaId, setSubjectAreaId] = useState('');
  const [coverFile, setCoverFile] = useState<File | null>(null);
  const [removeCover, setRemoveCover] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const running = useRef(false);
  const coverPreview = usePickedFileUrl(coverFile);

  // Each opening, and another deck while open, starts from the deck as it is stored.
  const openedFor = open && deck ? deck.id : null;
  const [formFor, setFormFor] = useState<string | null>(null);
  if (formFor !== openedFor) {
    setFormFor(openedFor);
    if (deck && openedFor !== null) {
      setName(deck.name);
      setDescription(deck.description);
      setSubjectAreaId(deck.subjectAreaId ?? '');
      setCoverFile(null);
      setRemoveCover(false);
      setError(null);
    }
  }

  const selectCover = useCallback(
    (file: File) => {
      try {
        validateImageFile(file);
      } catch (failure) {
        setError(messageOf(failure, { hostText: false }) ?? t('decks.subjectAreas.errors.cover'));
        return;
      }
      setCoverFile(file);
      setRemoveCover(false);
      setError(null);
    },
    [t],
  );

  const removeCurrentCover = useCallback(() => {
    setCoverFile(null);
    setRemoveCover(true);
  }, []);

  const valid = name.trim() !== '';

  const save = useCallback(async () => {
    if (!valid || running.current) return;
    running.current = true;
    setSaving(true);
    setError(null);
    try {
      await onUpdate({ name, description, subjectAreaId: subjectAreaId === '' ? null : subjectAreaId }, coverFile, removeCover);
      onClose();
    } catch (failure) {
      console.error(logLabel('Deck could not be saved:'), failure);
      setError(messageOf(failure, { hostText: false }) ?? t('decks.errors.saveDeck'));
    } finally {
      running.current = false;
      setSaving(false);
    }
  }, [valid, name, description, subjectAreaId, coverFile, removeCover, onUpdate, onClose, t]);

  return {
    name,
    setName,
    description,
    setDescription,
    subjectAreaId,
    setSubjectAreaId,
    coverFile,
    coverPreview,
    removeCover,
    valid,
    saving,
    error,
    selectCover,
    removeCurrentCover,
    save,
  };
}
