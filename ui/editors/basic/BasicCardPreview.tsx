import { Button } from '../../components/Button';
import type { CardMedia } from '../../data/cardMedia';
import { useI18n } from '../../i18n';
import { MarkdownContent, MediaStrip } from '../../notes/rendering';
import { PreviewCard, PreviewFrame, PreviewLabel } from '../PreviewFrame';
import { useResetOnChange } from '../useResetOnChange';
import { PendingImageStrip } from './PendingImage';

export interface BasicCardPreviewProps {
  front: string;
  back: string;
  existingFront: readonly CardMedia[];
  existingBack: readonly CardMedia[];
  pendingFront: readonly File[];
  pendingBack: readonly File[];
}

export function BasicCardPreview(props: BasicCardPreviewProps) {
  const { t } = useI18n();
  // Any change of texts or images hides the answer again.
  const [revealed, setRevealed] = useResetOnChange(false, [
    props.front,
    props.back,
    props.existingFront,
    props.existingBack,
    props.pendingFront,
    props.pendingBack,
  ]);

  return (
    <PreviewFrame>
      <PreviewCard>
        <PreviewLabel>{t('cardEditor.question')}</PreviewLabel>
        <MarkdownContent content={props.front} className="text-center text-xl font-semibold" />
        <MediaStrip media={props.existingFront} />
        <PendingImageStrip files={props.pendingFront} />
        {revealed && (
          <div className="flex flex-col gap-3 border-t pt-4" data-slot="preview-answer">
            <PreviewLabel accent>{t('cardEditor.answer')}</PreviewLabel>
            <MarkdownContent content={props.back} />
            <MediaStrip media={props.existingBack} />
            <PendingImageStrip files={props.pendingBack} />
          </div>
        )}
      </PreviewCard>
      <Button
        type="button"
        variant={revealed ? 'outline' : 'default'}
        className="self-center"
        onClick={() => setRevealed(!revealed)}
      >
        {revealed ? t('cardEditor.viewQuestionAgain') : t('cardEditor.showAnswer')}
      </Button>
    </PreviewFrame>
  );
}
