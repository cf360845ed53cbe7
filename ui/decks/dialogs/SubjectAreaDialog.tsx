import { useRef, useState, type FormEvent } from 'react';
import { Button } from '../../components/Button';
import { ModalFrame, ModalHeader } from '../../components/ModalFrame';
import { useI18n } from '../../i18n';
import type { SubjectArea } from '../data/subjectAreas';
import { AlertBox } from '../../components/AlertBox';
import { logLabel } from '../../platform';
import { fieldClassName, labelClassName } from './fieldStyles';

export interface SubjectAreaDialogProps {
  open: boolean;
  /** null: create a new area. */
  area: SubjectArea | null;
  onClose: () => void;
  onSave: (name: string) => Promise<unknown>;
}

export function SubjectAreaDialog({ open, area, onClose, onSave }: SubjectAreaDialogProps) {
  const { t } = useI18n();
  const [name, setName] = useState('');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const running = useRef(false);

  // Each opening, and another area while open, starts from the area's stored name.
  const openedFor = open ? area : undefined;
  const [formFor, setFormFor] = useState<SubjectArea | null | undefined>(undefined);
  if (formFor !== openedFor) {
    setFormFor(openedFor);
    if (open) {
      setName(area?.name ?? '');
      setError(null);
    }
  }

  if (!open) return null;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (name.trim() === '' || running.current) return;
    running.current = true;
    setSaving(true);
    setError(null);
    try {
      await onSave(name);
      onClose();
    } catch (failure) {
      console.error(logLabel('Subject area could not be saved:'), failure);
      setError(t(area ? 'decks.subjectAreas.errors.save' : 'decks.subjectAreas.errors.create'));
    } finally {
      running.current = false;
      setSaving(false);
    }
  };

  return (
    <ModalFrame open onClose={onClose} closeDisabled={saving}>
      <ModalHeader
        title={t(area ? 'decks.subjectAreas.editTitle' : 'decks.subjectAreas.createTitle')}
        hint={t('decks.subjectAreas.dialogHint')}
        closeDisabled={saving}
        onClose={onClose}
      />
      <form onSubmit={submit} className="flex flex-col">
        <div className="flex flex-col gap-4 px-6 py-5">
          <label htmlFor="subject-area-name" className={labelClassName}>
            {t('decks.subjectAreas.name')}
            <input
              id="subject-area-name"
              autoFocus
              value={name}
              onChange={(event) => setName(event.target.value)}
              placeholder={t('decks.subjectAreas.namePlaceholder')}
              className={fieldClassName}
            />
          </label>
          {error && <AlertBox>{error}</AlertBox>}
        </div>
        <footer className="flex justify-end gap-2 border-t px-6 py-4">
          <Button type="button" variant="outline" disabled={saving} onClick={onClose}>
            {t('decks.subjectAreas.cancel')}
          </Button>
          <Button type="submit" disabled={name.trim() === '' || saving}>
            {saving ? t('decks.subjectAreas.saving') : t('decks.subjectAreas.save')}
          </Button>
        </footer>
      </form>
    </ModalFrame>
  );
}
