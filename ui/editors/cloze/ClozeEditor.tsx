import { useId } from 'react';
import { deriveClozeVariants, nextClozeNumber } from '../../notes/content';
import { useI18n } from '../../i18n';
import { EditorHeading } from '../EditorHeading';
import { MarkdownEditor } from '../markdown/MarkdownEditor';
import type { TypeEditorProps } from '../typeEditorProps';
import { ClozePreview } from './ClozePreview';

export function ClozeEditor({ mode, front, onFrontChange, onBackChange }: TypeEditorProps) {
  const { t } = useI18n();
  const textId = useId();
  if (mode === 'preview') return <ClozePreview text={front} />;

  const cardCount = deriveClozeVariants(front).length;
  const badge =
    cardCount === 0
      ? t('cardEditor.cloze.none')
      : cardCount === 1
        ? t('cardEditor.cloze.one')
        : t('cardEditor.cloze.many', { count: cardCount });
  const write = (text: string) => {
    onFrontChange(text);
    onBackChange(text);
  };

  return (
    <div className="flex flex-col gap-4">
      <EditorHeading
        title={t('cardEditor.cloze.text')}
        help={t('cardEditor.cloze.help')}
        badge={badge}
        badgeWarning={cardCount === 0}
      />
      <label htmlFor={textId} className="sr-only">
        {t('cardEditor.cloze.text')}
      </label>
      <MarkdownEditor
        id={textId}
        value={front}
        onChange={write}
        rows={12}
        placeholder={t('cardEditor.cloze.placeholder')}
        autoFocus
        customWrapAction={{
          title: t('cardEditor.cloze.createDeletion'),
          label: t('cardEditor.cloze.button'),
          prefix: `{{c${nextClozeNumber(front)}::`,
          suffix: '}}',
          placeholder: t('cardEditor.cloze.selectionPlaceholder'),
        }}
      />
    </div>
  );
}
