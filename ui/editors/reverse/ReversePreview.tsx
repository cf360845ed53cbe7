import { useI18n } from '../../i18n';
import { MarkdownContent } from '../../notes/rendering';
import { PreviewCard, PreviewFrame, PreviewLabel } from '../PreviewFrame';

function DirectionPanel({ title, question, answer }: { title: string; question: string; answer: string }) {
  const { t } = useI18n();
  return (
    <PreviewCard>
      <h4 className="text-sm font-semibold">{title}</h4>
      <div className="flex flex-col gap-2">
        <PreviewLabel>{t('cardEditor.question')}</PreviewLabel>
        <MarkdownContent content={question} className="text-lg font-semibold" />
      </div>
      <div className="flex flex-col gap-2 border-t pt-4">
        <PreviewLabel accent>{t('cardEditor.answer')}</PreviewLabel>
        <MarkdownContent content={answer} />
      </div>
    </PreviewCard>
  );
}

export function ReversePreview({ sideA, sideB }: { sideA: string; sideB: string }) {
  const { t } = useI18n();
  return (
    <PreviewFrame>
      <p className="text-sm text-muted-foreground">{t('cardEditor.reverse.previewHint')}</p>
      <div className="grid gap-4 lg:grid-cols-2">
        <DirectionPanel title={t('cardEditor.reverse.aToB')} question={sideA} answer={sideB} />
        <DirectionPanel title={t('cardEditor.reverse.bToA')} question={sideB} answer={sideA} />
      </div>
    </PreviewFrame>
  );
}
