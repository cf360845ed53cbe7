import { AlertTriangle } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { Button } from '../../components/Button';
import { ModalFrame, ModalHeader } from '../../components/ModalFrame';
import { useI18n } from '../../i18n';
import type { SubjectArea } from '../data/subjectAreas';
import { AlertBox, alertBoxClasses } from '../../components/AlertBox';
import { deleteAreaTexts } from './deleteAreaTexts';

export interface DeleteSubjectAreaDialogProps {
  area: SubjectArea;
  deckCount: number;
  cardCount: number;
  busy: boolean;
  /** A failure of the deletion, shown in the dialog that stays open. */
  error?: string | null;
  onClose: () => void;
  onDeleteOnlyArea: () => void;
  onDeleteWithContents: () => void;
}

export function DeleteSubjectAreaDialog(props: DeleteSubjectAreaDialogProps) {
  const { area, deckCount, cardCount, busy, error, onClose } = props;
  const { t } = useI18n();
  const [step, setStep] = useState<'first' | 'danger'>('first');
  const stepStart = useRef<HTMLButtonElement>(null);
  const stepChanged = useRef(false);

  // The button that changed the step is gone; the focus goes to the new step's safe button.
  useEffect(() => {
    if (stepChanged.current) stepStart.current?.focus();
    stepChanged.current = true;
  }, [step]);
  const texts = deleteAreaTexts(t, area.name, deckCount, cardCount);
  const hasDecks = deckCount > 0;
  const deleting = t('decks.subjectAreas.deleteDialog.deleting');

  const errorBox = error ? <AlertBox>{error}</AlertBox> : null;

  if (step === 'danger') {
    return (
      <ModalFrame open onClose={onClose} closeDisabled={busy}>
        <ModalHeader title={t('decks.subjectAreas.deleteDialog.dangerTitle')} closeDisabled={busy} onClose={onClose} />
        <div className="flex flex-col gap-3 px-6 py-5 text-sm">
          <p>
            {t('decks.subjectAreas.deleteDialog.dangerDescription', { name: area.name, decks: texts.decks, cards: texts.cards })}
          </p>
          <p className={alertBoxClasses('inline', 'flex items-center gap-2 font-medium')}>
            <AlertTriangle className="size-4 shrink-0" aria-hidden="true" />
            {t('decks.subjectAreas.deleteDialog.irreversible')}
          </p>
          {errorBox}
        </div>
        <footer className="flex justify-end gap-2 border-t px-6 py-4">
          <Button ref={stepStart} variant="outline" disabled={busy} onClick={() => setStep('first')}>
            {t('decks.subjectAreas.deleteDialog.back')}
          </Button>
          <Button
            className="bg-destructive text-white hover:bg-destructive/85"
            disabled={busy}
            onClick={props.onDeleteWithContents}
          >
            {busy ? deleting : t('decks.subjectAreas.deleteDialog.confirmDeleteWithContents')}
          </Button>
        </footer>
      </ModalFrame>
    );
  }

  return (
    <ModalFrame open onClose={onClose} closeDisabled={busy}>
      <ModalHeader title={t('decks.subjectAreas.deleteDialog.title')} closeDisabled={busy} onClose={onClose} />
      <div className="flex flex-col gap-4 px-6 py-5 text-sm">
        <p>{texts.summary}</p>
        {hasDecks && (
          <dl className="flex flex-col gap-3">
            <div className="rounded-lg border px-3 py-2">
              <dt className="font-medium">{t('decks.subjectAreas.deleteDialog.keepContentsTitle')}</dt>
              <dd className="text-muted-foreground">{t('decks.subjectAreas.deleteDialog.keepContentsDescription')}</dd>
            </div>
            <div className="rounded-lg border border-destructive/30 px-3 py-2">
              <dt className="font-medium text-destructive">{t('decks.subjectAreas.deleteDialog.deleteContentsTitle')}</dt>
              <dd className="text-muted-foreground">{t('decks.subjectAreas.deleteDialog.deleteContentsDescription')}</dd>
            </div>
          </dl>
        )}
        {errorBox}
      </div>
      <footer className="flex flex-wrap justify-end gap-2 border-t px-6 py-4">
        <Button ref={stepStart} variant="outline" disabled={busy} onClick={onClose}>
          {t('decks.subjectAreas.deleteDialog.cancel')}
        </Button>
        <Button variant="destructive" disabled={busy} onClick={props.onDeleteOnlyArea}>
          {busy
            ? deleting
            : hasDecks
              ? t('decks.subjectAreas.deleteDialog.deleteOnly')
              : t('decks.subjectAreas.deleteDialog.deleteEmpty')}
        </Button>
        {hasDecks && (
          <Button className="bg-destructive text-white hover:bg-destructive/85" disabled={busy} onClick={() => setStep('danger')}>
            {t('decks.subjectAreas.deleteDialog.deleteWithContents')}
          </Button>
        )}
      </footer>
    </ModalFrame>
  );
}
