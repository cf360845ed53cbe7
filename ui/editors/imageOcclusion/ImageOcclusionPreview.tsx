import { useMemo } from 'react';
import { Button } from '../../components/Button';
import { parseImageOcclusionContent } from '../../notes/content';
import { useI18n } from '../../i18n';
import { ImageOcclusionView, MarkdownContent, occlusionImageAlt, useImageOcclusionSource } from '../../notes/rendering';
import { PreviewCard, PreviewFrame, PreviewLabel, WarningNote } from '../PreviewFrame';
import { useResetOnChange } from '../useResetOnChange';

export interface ImageOcclusionPreviewProps {
  value: string;
  pendingFile: File | null;
}

const START = { index: 0, revealed: false };

export function ImageOcclusionPreview({ value, pendingFile }: ImageOcclusionPreviewProps) {
  const { t } = useI18n();
  const content = useMemo(() => parseImageOcclusionContent(value), [value]);
  const image = useImageOcclusionSource(content.imageAssetId, pendingFile);
  // Any change of the content or the picked file starts again at the first mask, answer hidden.
  const [position, setPosition] = useResetOnChange(START, [value, pendingFile]);
  if (image.source === '' || content.masks.length === 0) {
    return <WarningNote>{t('cardEditor.imageOcclusion.incomplete')}</WarningNote>;
  }

  const index = Math.min(position.index, content.masks.length - 1);
  const mask = content.masks[index];
  const hint = mask.hint?.trim() ?? '';
  return (
    <PreviewFrame>
      <div className="flex flex-wrap items-center gap-2">
        {content.masks.map((candidate, at) => (
          <Button
            key={`${at}:${candidate.id}`}
            type="button"
            size="xs"
            variant={at === index ? 'default' : 'outline'}
            aria-pressed={at === index}
            onClick={() => setPosition({ index: at, revealed: false })}
          >
            {at + 1}
          </Button>
        ))}
        <span className="ml-auto text-xs text-muted-foreground">
          {t('cardEditor.imageOcclusion.previewVariant', { current: index + 1, total: content.masks.length })}
        </span>
      </div>
      <PreviewCard>
        {content.prompt.trim() !== '' && (
          <MarkdownContent content={content.prompt} className="text-center text-lg font-semibold" />
        )}
        <div className="flex justify-center">
          <ImageOcclusionView
            source={image.source}
            alt={occlusionImageAlt(content.prompt, image.name)}
            masks={content.masks}
            activeMaskId={mask.id}
            mode={content.mode}
            state={position.revealed ? 'answer' : 'question'}
          />
        </div>
        {position.revealed && (
          <div
            className="flex flex-col gap-1 rounded-xl border border-primary/30 bg-primary/10 px-4 py-3"
            data-slot="preview-answer"
          >
            <PreviewLabel accent>{t('cardEditor.answer')}</PreviewLabel>
            <p className="text-base font-semibold">{mask.label}</p>
            {hint !== '' && <p className="text-sm text-muted-foreground">{mask.hint}</p>}
          </div>
        )}
      </PreviewCard>
      <Button
        type="button"
        variant={position.revealed ? 'outline' : 'default'}
        className="self-center"
        onClick={() => setPosition({ index, revealed: !position.revealed })}
      >
        {position.revealed ? t('cardEditor.viewQuestionAgain') : t('cardEditor.showAnswer')}
      </Button>
    </PreviewFrame>
  );
}
