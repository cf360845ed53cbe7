import { Eye, Pencil } from 'lucide-react';
import { type FormEvent, type ReactNode, useRef } from 'react';
import { Button } from '../components/Button';
import { ModalFrame, ModalHeader } from '../components/ModalFrame';
import { mergeClassNames } from '../components/mergeClassNames';
import type { CardEditorValues, DeckCard } from '../notes/service';
import { MAX_CARD_TEXT_MEBIBYTES } from '../data/valueLength';
import { useI18n } from '../i18n';
import { CardTypeEditor } from './CardTypeEditor';
import { CardTypeSelect } from './CardTypeSelect';
import { useCardEditorForm } from './form/useCardEditorForm';
import { useDialogKeys } from './form/useDialogKeys';
import type { EditorMode } from './typeEditorProps';
import { AlertBox } from '../components/AlertBox';

export interface CardEditorDialogProps {
  open: boolean;
  /** The card being edited; none creates a new learning item. */
  card?: DeckCard | null;
  onClose: () => void;
  onSave: (values: CardEditorValues) => Promise<void> | void;
}

export function CardEditorDialog({ open, card, onClose, onSave }: CardEditorDialogProps) {
  const { t } = useI18n();
  const formRef = useRef<HTMLFormElement>(null);
  const form = useCardEditorForm({
    open,
    card,
    onSave,
    onClose,
    generalErrorText: t('decks.errors.saveCard'),
    textTooLongText: t('decks.errors.cardTextTooLong', { mebibytes: MAX_CARD_TEXT_MEBIBYTES }),
  });

  useDialogKeys({
    open,
    saving: form.saving,
    canSave: form.canSave,
    onClose,
    onSave: () => formRef.current?.requestSubmit(),
  });

  if (!open) return null;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void form.save();
  };
  const closeText = form.editing ? t('cardEditor.cancel') : t('cardEditor.done');
  const helpText = !form.editing
    ? t('cardEditor.createFlowHelp')
    : form.mode === 'preview'
      ? t('cardEditor.previewHelp')
      : t('cardEditor.editHelp');
  const saveText = form.saving
    ? t('cardEditor.saving')
    : form.editing
      ? t('cardEditor.saveChanges')
      : t('cardEditor.createAndContinue');

  return (
    <ModalFrame
      open
      onClose={onClose}
      ownEscape
      placement="top"
      aria-busy={form.saving}
      className="max-w-6xl"
      data-testid="card-editor-dialog"
    >
      <form ref={formRef} onSubmit={submit} className="flex min-h-0 flex-1 flex-col">
        {/* Closing waits for a running save, so that its failure can still be shown here. */}
        <ModalHeader
          className="flex-wrap"
          title={form.editing ? t('cardEditor.editCard') : t('cardEditor.new')}
          hint={t('cardEditor.subtitle')}
          closeDisabled={form.saving}
          onClose={onClose}
        >
          <ModeSwitch mode={form.mode} previewAllowed={form.canSave} onChange={form.setMode} />
        </ModalHeader>

        <div className="flex min-h-0 flex-1 flex-col gap-5 overflow-y-auto px-6 py-5">
          <CardTypeSelect value={form.type} locked={form.editing} onChange={form.changeType} />
          <CardTypeEditor
            key={form.draftRevision}
            type={form.type}
            mode={form.mode}
            front={form.front}
            back={form.back}
            existingFront={form.media.existingFront}
            existingBack={form.media.existingBack}
            pendingFront={form.media.frontFiles}
            pendingBack={form.media.backFiles}
            onFrontChange={form.setFront}
            onBackChange={form.setBack}
            onFrontFilesAdded={(files) => form.addFiles('front', files)}
            onBackFilesAdded={(files) => form.addFiles('back', files)}
            onFrontPendingRemoved={(index) => form.media.removePending('front', index)}
            onBackPendingRemoved={(index) => form.media.removePending('back', index)}
            onExistingRemoved={form.media.removeExisting}
          />
          {form.error !== null && <AlertBox>{form.error}</AlertBox>}
        </div>

        <footer className="flex flex-wrap items-center gap-3 border-t px-6 py-4">
          <p className="min-w-0 flex-1 text-xs text-muted-foreground">{helpText}</p>
          <Button type="button" variant="outline" disabled={form.saving} onClick={onClose}>
            {closeText}
          </Button>
          <Button type="submit" disabled={!form.canSave || form.saving}>
            {saveText}
          </Button>
        </footer>
      </form>
    </ModalFrame>
  );
}

function ModeSwitch({
  mode,
  previewAllowed,
  onChange,
}: {
  mode: EditorMode;
  previewAllowed: boolean;
  onChange: (mode: EditorMode) => void;
}) {
  const { t } = useI18n();
  const option = (value: EditorMode, label: string, icon: ReactNode, disabled: boolean) => (
    <button
      type="button"
      aria-pressed={mode === value}
      disabled={disabled}
      onClick={() => onChange(value)}
      className={mergeClassNames(
        'inline-flex h-7 items-center gap-1.5 rounded-md px-3 text-sm font-medium transition-colors disabled:pointer-events-none disabled:opacity-50',
        mode === value ? 'bg-background text-foreground shadow-sm' : 'text-muted-foreground hover:text-foreground',
      )}
    >
      {icon}
      {label}
    </button>
  );
  return (
    <div className="inline-flex items-center gap-0.5 rounded-lg border bg-muted p-0.5" role="group">
      {option('edit', t('cardEditor.edit'), <Pencil className="size-3.5" aria-hidden="true" />, false)}
      {option('preview', t('cardEditor.preview'), <Eye className="size-3.5" aria-hidden="true" />, !previewAllowed)}
    </div>
  );
}
