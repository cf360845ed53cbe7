import { useMemo } from 'react';
import { Button } from '../../components/Button';
import { deriveClozeVariants } from '../../notes/content';
import { useI18n } from '../../i18n';
import { ClozeQuestion, MarkdownContent } from '../../notes/rendering';
import { PreviewCard, PreviewFrame, PreviewLabel, WarningNote } from '../PreviewFrame';
import { useResetOnChange } from '../useResetOnChange';

interface PreviewPosition {
  index: number;
  revealed: boolean;
}

const START: PreviewPosition = { index: 0, revealed: false };

export function ClozePreview({ text }: { text: string }) {
  const { t } = useI18n();
  const variants = useMemo(() => deriveClozeVariants(text), [text]);
  // A changed text starts again at the first gap with the answer hidden.
  const [position, setPosition] = useResetOnChange(START, [text]);
  if (variants.length === 0) return <WarningNote>{t('cardEditor.cloze.none')}</WarningNote>;

  const index = Math.min(position.index, variants.length - 1);
  const variant = variants[index];
  return (
    <PreviewFrame>
      <div className="flex flex-wrap items-center gap-2">
        {variants.map((candidate, at) => (
          <Button
            key={candidate.templateKey}
            type="button"
            size="xs"
            variant={at === index ? 'default' : 'outline'}
            aria-pressed={at === index}
            onClick={() => setPosition({ index: at, revealed: false })}
          >
            c{candidate.number}
          </Button>
        ))}
        <span className="ml-auto text-xs text-muted-foreground">
          {t('cardEditor.cloze.previewVariant', { current: index + 1, total: variants.length })}
        </span>
      </div>
      <PreviewCard>
        <ClozeQuestion question={variant.front} />
        {position.revealed && (
          <div className="flex flex-col gap-2 border-t pt-4" data-slot="preview-answer">
            <PreviewLabel accent>{t('cardEditor.answer')}</PreviewLabel>
            <MarkdownContent content={variant.back} />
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
