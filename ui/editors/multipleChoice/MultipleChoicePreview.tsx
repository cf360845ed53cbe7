import type { MultipleChoiceContent } from '../../notes/content';
import { useI18n } from '../../i18n';
import { MarkdownContent } from '../../notes/rendering';
import { PreviewCard, PreviewFrame, PreviewLabel } from '../PreviewFrame';
import { ChoiceOptionList } from '../../notes/rendering';

export function MultipleChoicePreview({ content }: { content: MultipleChoiceContent }) {
  const { t } = useI18n();
  return (
    <PreviewFrame>
      <PreviewCard>
        <PreviewLabel>{t('cardEditor.multipleChoice.question')}</PreviewLabel>
        <MarkdownContent content={content.prompt} className="text-lg font-semibold" />
        <ChoiceOptionList options={content.options} allowMultiple={content.allowMultiple} />
        {content.explanation.trim() !== '' && (
          <div className="flex flex-col gap-2 border-t pt-4">
            <PreviewLabel accent>{t('cardEditor.multipleChoice.explanation')}</PreviewLabel>
            <MarkdownContent content={content.explanation} />
          </div>
        )}
        <p className="text-xs text-muted-foreground">
          {content.allowMultiple ? t('cardEditor.multipleChoice.multipleHint') : t('cardEditor.multipleChoice.singleHint')}
        </p>
      </PreviewCard>
    </PreviewFrame>
  );
}
