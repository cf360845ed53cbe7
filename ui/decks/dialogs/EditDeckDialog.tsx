import type { KeyboardEvent } from 'react';
import { Button } from '../../components/Button';
import { ModalFrame, ModalHeader } from '../../components/ModalFrame';
import { useI18n } from '../../i18n';
import type { Deck, DeckInput } from '../data/decks';
import type { SubjectArea } from '../data/subjectAreas';
import { DeckCoverField } from './DeckCoverField';
import { DeckFields } from './DeckFields';
import { AlertBox } from '../../components/AlertBox';
import { useDeckEditForm } from './useDeckEditForm';

export interface EditDeckDialogProps {
  open: boolean;
  deck: Deck | null;
  subjectAreas: SubjectArea[];
  onClose: () => void;
  onUpdate: (input: DeckInput, coverFile: File | null, removeCover: boolean) => Promise<unknown>;
}

export function EditDeckDialog({ open, deck, subjectAreas, onClose, onUpdate }: EditDeckDialogProps) {
  const { t } = useI18n();
  const form = useDeckEditForm({ open, deck, onClose, onUpdate });
  if (!open || !deck) return null;

  const keyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      if (form.valid && !form.saving) void form.save();
    }
  };

  return (
    <ModalFrame open onClose={onClose} closeDisabled={form.saving} className="max-w-xl" onKeyDown={keyDown}>
      <ModalHeader
        title={t('decks.edit.title')}
        hint={t('decks.subjectAreas.editDeckHint')}
        closeDisabled={form.saving}
        onClose={onClose}
      />
      <form
        className="flex min-h-0 flex-col"
        onSubmit={(event) => {
          event.preventDefault();
          void form.save();
        }}
      >
        <div className="flex min-h-0 flex-col gap-4 overflow-y-auto px-6 py-5">
          <DeckCoverField
            deck={deck}
            coverFile={form.coverFile}
            coverPreview={form.coverPreview}
            removeCover={form.removeCover}
            onSelectCover={form.selectCover}
            onRemoveCover={form.removeCurrentCover}
          />
          <DeckFields
            name={form.name}
            description={form.description}
            subjectAreaId={form.subjectAreaId}
            subjectAreas={subjectAreas}
            descriptionPlaceholder={t('decks.edit.descriptionPlaceholder')}
            onNameChange={form.setName}
            onDescriptionChange={form.setDescription}
            onSubjectAreaChange={form.setSubjectAreaId}
          />
          {form.error && <AlertBox>{form.error}</AlertBox>}
        </div>
        <footer className="flex items-center gap-2 border-t px-6 py-4">
          <span className="mr-auto text-xs text-muted-foreground">{t('decks.edit.shortcut')}</span>
          <Button type="button" variant="outline" disabled={form.saving} onClick={onClose}>
            {t('decks.edit.cancel')}
          </Button>
          <Button type="submit" disabled={!form.valid || form.saving}>
            {form.saving ? t('decks.edit.saving') : t('decks.edit.submit')}
          </Button>
        </footer>
      </form>
    </ModalFrame>
  );
}
