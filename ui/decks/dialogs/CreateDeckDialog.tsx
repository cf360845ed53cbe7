import { useRef, useState, type FormEvent } from 'react';
import { Button } from '../../components/Button';
import { ModalFrame, ModalHeader } from '../../components/ModalFrame';
import { useI18n } from '../../i18n';
import type { Deck, DeckInput } from '../data/decks';
import type { SubjectArea } from '../data/subjectAreas';
import { DeckFields } from './DeckFields';

export interface CreateDeckDialogProps {
  open: boolean;
  subjectAreas: SubjectArea[];
  onClose: () => void;
  onCreate: (input: DeckInput) => Promise<Deck | void>;
}

// The typed values outlive a cancel: the dialog keeps its state while the library shows it closed.
export function CreateDeckDialog({ open, subjectAreas, onClose, onCreate }: CreateDeckDialogProps) {
  const { t } = useI18n();
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [subjectAreaId, setSubjectAreaId] = useState('');
  const [saving, setSaving] = useState(false);
  const running = useRef(false);

  if (!open) return null;
  const canSubmit = name.trim() !== '' && !saving;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (name.trim() === '' || running.current) return;
    running.current = true;
    setSaving(true);
    try {
      await onCreate({ name, description, subjectAreaId: subjectAreaId === '' ? null : subjectAreaId });
      setName('');
      setDescription('');
      setSubjectAreaId('');
      onClose();
    } catch {
      // The dialog stays open with the input; the page has nothing to add.
    } finally {
      running.current = false;
      setSaving(false);
    }
  };

  return (
    <ModalFrame open onClose={onClose}>
      <ModalHeader title={t('decks.create.title')} hint={t('decks.create.subtitle')} onClose={onClose} />
      <form onSubmit={submit} className="flex min-h-0 flex-col">
        <div className="flex flex-col gap-4 overflow-y-auto px-6 py-5">
          <DeckFields
            name={name}
            description={description}
            subjectAreaId={subjectAreaId}
            subjectAreas={subjectAreas}
            descriptionPlaceholder={t('decks.create.descriptionPlaceholder')}
            onNameChange={setName}
            onDescriptionChange={setDescription}
            onSubjectAreaChange={setSubjectAreaId}
          />
        </div>
        <footer className="flex justify-end gap-2 border-t px-6 py-4">
          <Button type="button" variant="outline" onClick={onClose}>
            {t('decks.create.cancel')}
          </Button>
          <Button type="submit" disabled={!canSubmit}>
            {saving ? t('decks.create.saving') : t('decks.create.submit')}
          </Button>
        </footer>
      </form>
    </ModalFrame>
  );
}
