import { useI18n } from '../../i18n';
import type { TypeEditorProps } from '../typeEditorProps';
import { BasicCardPreview } from './BasicCardPreview';
import { CardSideField } from './CardSideField';

export function BasicCardEditor(props: TypeEditorProps) {
  const { t } = useI18n();
  if (props.mode === 'preview') {
    return (
      <BasicCardPreview
        front={props.front}
        back={props.back}
        existingFront={props.existingFront}
        existingBack={props.existingBack}
        pendingFront={props.pendingFront}
        pendingBack={props.pendingBack}
      />
    );
  }
  return (
    <div className="grid gap-5 lg:grid-cols-2">
      <CardSideField
        label={t('cardEditor.question')}
        placeholder={t('cardEditor.questionPlaceholder')}
        value={props.front}
        onChange={props.onFrontChange}
        autoFocus
        existing={props.existingFront}
        pending={props.pendingFront}
        onFilesAdded={props.onFrontFilesAdded}
        onPendingRemoved={props.onFrontPendingRemoved}
        onExistingRemoved={props.onExistingRemoved}
      />
      <CardSideField
        label={t('cardEditor.answer')}
        placeholder={t('cardEditor.answerPlaceholder')}
        value={props.back}
        onChange={props.onBackChange}
        existing={props.existingBack}
        pending={props.pendingBack}
        onFilesAdded={props.onBackFilesAdded}
        onPendingRemoved={props.onBackPendingRemoved}
        onExistingRemoved={props.onExistingRemoved}
      />
    </div>
  );
}

/** Typed recall is written like a basic card; only studying it differs. */
export const TypedRecallEditor = BasicCardEditor;
