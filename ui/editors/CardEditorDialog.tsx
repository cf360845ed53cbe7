import { Eye, Pencil, X } from 'lucide-react';
import { type FormEvent, type ReactNode, useId, useRef } from 'react';
import { Button } from '../components/Button';
import { mergeClassNames } from '../components/merge-class-names';
import type { CardEditorValues, DeckCard } from '../decks/noteService';
import { useI18n } from '../i18n';
import { CardTypeEditor } from './CardTypeEditor';
import { CardTypeSelect } from './CardTypeSelect';
import { useCardEditorForm } from './form/useCardEditorForm';
import { useDialogKeys } from './form/useDialogKeys';
import type { EditorMode } from './typeEditorProps';

export interface CardEditorDialogProps {
  open: boolean;
  /** The card being edited; none creates a new learning item. */
  card?: DeckCard | null;
  onClose: () => void;
  onSave: (values: CardEditorValues) => Promise<void> | void;
}

export function CardEditorDialog({ open, card, onClose, onSave }: CardEditorDialogProps) {
  const { t } = useI18n();
  const titleId = useId();
  const formRef = useRef<HTMLFormElement>(null);
  const form = useCardEditorForm({ open, card, onSave, onClose, generalErrorText: t('decks.errors.saveCard') });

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
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm">
      <form
        ref={formRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-busy={form.saving}
        onSubmit={submit}
        className="flex max-h-[calc(100vh-2rem)] w-full max-w-6xl flex-col overflow-hidden rounded-2xl border bg-popover text-popover-foreground shadow-2xl"
        data-testid="card-editor-dialog"
      >
        <header className="flex flex-wrap items-start gap-4 border-b px-6 py-4">
          <div className="min-w-0 flex-1">
            <h2 id={titleId} className="text-lg font-semibold tracking-tight">
              {form.editing ? t('cardEditor.editCard') : t('cardEditor.new')}
            </h2>
            <p className="mt-1 text-sm text-muted-foreground">{t('cardEditor.subtitle')}</p>
          </div>
          <ModeSwitch mode={form.mode} previewAllowed={form.canSave} onChange={form.setMode} />
          {/* Closing waits for a running save, so that its failure can still be shown here. */}
          <Button
            type="button"
            variant="ghost"
            size="icon-sm"
            aria-label={closeText}
            title={closeText}
            disabled={form.saving}
            onClick={onClose}
          >
            <X aria-hidden="true" />
          </Button>
        </header>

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
          {form.error !== null && (
            <p role="alert" className="rounded-lg border border-destructive/40 bg-destructive/10 px-3 py-2 text-sm text-destructive">
              {form.error}
            </p>
          )}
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
    </div>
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
