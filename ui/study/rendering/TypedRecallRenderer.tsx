import { CheckCircle2, XCircle } from 'lucide-react';
import { useId, useMemo, useState } from 'react';
import { useI18n } from '../../i18n';
import { CardSurface } from './CardSurface';
import type { CardRendererProps } from './cardRendererProps';
import { MarkdownContent } from '../../notes/rendering/MarkdownContent';
import { MediaStrip } from '../../notes/rendering/MediaStrip';
import { SideLabel } from './SideLabel';
import { getTypedRecallAnswers, isTypedAnswerCorrect } from '../../notes/rendering/typedRecallAnswers';

/** The learner types the answer; after the reveal it is compared, but the rating stays the learner's. */
export function TypedRecallRenderer({ card, revealed }: CardRendererProps) {
  const { t } = useI18n();
  const inputId = useId();
  const [input, setInput] = useState('');
  const answers = useMemo(() => getTypedRecallAnswers(card.noteContent, card.back), [card.noteContent, card.back]);

  return (
    <CardSurface className="flex flex-col gap-5">
      <div className="text-center">
        <SideLabel>{t('reviewSession.question')}</SideLabel>
        <MarkdownContent content={card.front} className="mt-3 text-2xl font-semibold" />
        <MediaStrip media={card.frontMedia} />
      </div>
      <div className="flex flex-col gap-2">
        <label htmlFor={inputId} className="text-sm font-medium">
          {t('reviewSession.typedRecall.inputLabel')}
        </label>
        <input
          id={inputId}
          type="text"
          // Each card has its own renderer, so the field takes the focus when its card appears.
          autoFocus
          value={input}
          onChange={(event) => setInput(event.target.value)}
          disabled={revealed}
          placeholder={t('reviewSession.typedRecall.placeholder')}
          autoComplete="off"
          spellCheck={false}
          className="h-11 rounded-lg border bg-background px-3 text-base outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30 disabled:opacity-70"
        />
        {!revealed && <p className="text-xs text-muted-foreground">{t('reviewSession.typedRecall.hint')}</p>}
      </div>
      {revealed && <TypedRecallResult input={input} correct={isTypedAnswerCorrect(input, answers)} />}
      {revealed && (
        <div className="rounded-xl border bg-muted/40 p-4">
          <SideLabel>{t('reviewSession.typedRecall.expectedAnswer')}</SideLabel>
          <MarkdownContent content={card.back} className="mt-2 text-lg" />
          <MediaStrip media={card.backMedia} />
        </div>
      )}
    </CardSurface>
  );
}

function TypedRecallResult({ input, correct }: { input: string; correct: boolean }) {
  const { t } = useI18n();
  if (input.trim() === '') {
    return (
      <div className="rounded-xl border bg-muted/40 px-4 py-3 text-sm text-muted-foreground" data-result="empty">
        {t('reviewSession.typedRecall.notEntered')}
      </div>
    );
  }
  if (correct) {
    return (
      <div
        className="flex items-center gap-2 rounded-xl border border-success/40 bg-success/10 px-4 py-3 text-sm font-medium text-success"
        data-result="correct"
      >
        <CheckCircle2 className="size-5" />
        {t('reviewSession.typedRecall.correct')}
      </div>
    );
  }
  return (
    <div
      className="flex items-center gap-2 rounded-xl border border-warning/40 bg-warning/10 px-4 py-3 text-sm font-medium text-amber-700 dark:text-warning"
      data-result="incorrect"
    >
      <XCircle className="size-5" />
      {t('reviewSession.typedRecall.incorrect')}
    </div>
  );
}
