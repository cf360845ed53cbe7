import { useId } from 'react';
import { useI18n } from '../../i18n';
import { EditorHeading } from '../EditorHeading';
import { MarkdownEditor } from '../markdown/MarkdownEditor';
import type { TypeEditorProps } from '../typeEditorProps';
import { ReversePreview } from './ReversePreview';

export function ReverseEditor({ mode, front, back, onFrontChange, onBackChange }: TypeEditorProps) {
  const { t } = useI18n();
  const sideAId = useId();
  const sideBId = useId();
  if (mode === 'preview') return <ReversePreview sideA={front} sideB={back} />;
  return (
    <div className="flex flex-col gap-5">
      <EditorHeading
        title={t('cardEditor.reverse.title')}
        help={t('cardEditor.reverse.help')}
        badge={t('cardEditor.reverse.twoCards')}
      />
      <div className="grid gap-5 lg:grid-cols-2">
        <div className="flex flex-col gap-2">
          <label htmlFor={sideAId} className="text-sm font-medium">
            {t('cardEditor.reverse.sideA')}
          </label>
          <MarkdownEditor
            id={sideAId}
            value={front}
            onChange={onFrontChange}
            rows={8}
            placeholder={t('cardEditor.reverse.sideAPlaceholder')}
            autoFocus
          />
        </div>
        <div className="flex flex-col gap-2">
          <label htmlFor={sideBId} className="text-sm font-medium">
            {t('cardEditor.reverse.sideB')}
          </label>
          <MarkdownEditor
            id={sideBId}
            value={back}
            onChange={onBackChange}
            rows={8}
            placeholder={t('cardEditor.reverse.sideBPlaceholder')}
          />
        </div>
      </div>
    </div>
  );
}
