import { Check, X } from 'lucide-react';
import { useMemo, useState } from 'react';
import { mergeClassNames } from '../../components/mergeClassNames';
import { type ChoiceOption, optionLetter, toMultipleChoiceContent } from '../../notes/content/multipleChoice';
import { useI18n } from '../../i18n';
import { CardSurface } from './CardSurface';
import type { CardRendererProps } from './cardRendererProps';
import { MarkdownContent } from '../../notes/rendering/MarkdownContent';
import { isChoiceSelectionCorrect, shuffleOptions } from './multipleChoiceCheck';
import { SideLabel } from './SideLabel';

interface ShownOptions {
  options: readonly ChoiceOption[];
  order: ChoiceOption[];
  selected: ReadonlySet<string>;
}

function freshlyShown(options: readonly ChoiceOption[]): ShownOptions {
  return { options, order: shuffleOptions(options), selected: new Set() };
}

export function MultipleChoiceRenderer({ card, revealed }: CardRendererProps) {
  const { t } = useI18n();
  const content = useMemo(() => toMultipleChoiceContent(card.noteContent, card.front), [card.noteContent, card.front]);
  const [shown, setShown] = useState(() => freshlyShown(content.options));
  // Other options start over: nothing selected, a new order.
  if (shown.options !== content.options) setShown(freshlyShown(content.options));

  const choose = (option: ChoiceOption) => {
    if (revealed) return;
    setShown((previous) => {
      const selected = new Set(content.allowMultiple ? previous.selected : []);
      if (content.allowMultiple && previous.selected.has(option.id)) selected.delete(option.id);
      else selected.add(option.id);
      return { ...previous, selected };
    });
  };

  const correct = revealed && isChoiceSelectionCorrect(content, shown.selected);
  return (
    <CardSurface className="flex flex-col gap-5">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <SideLabel>{t('reviewSession.question')}</SideLabel>
        <span className="rounded-full border bg-muted/50 px-2.5 py-0.5 text-xs text-muted-foreground">
          {t(content.allowMultiple ? 'reviewSession.multipleChoice.selectMultiple' : 'reviewSession.multipleChoice.selectOne')}
        </span>
      </div>
      <MarkdownContent content={content.prompt} className="text-xl font-semibold" />
      <div className="flex flex-col gap-2" role="group">
        {shown.order.map((option, position) => (
          <ChoiceButton
            key={position}
            option={option}
            letter={optionLetter(position)}
            square={content.allowMultiple}
            selected={shown.selected.has(option.id)}
            revealed={revealed}
            onChoose={() => choose(option)}
          />
        ))}
      </div>
      {revealed && (
        <div
          className={mergeClassNames(
            'rounded-xl border px-4 py-3',
            correct ? 'border-emerald-500/40 bg-emerald-500/10' : 'border-red-500/40 bg-red-500/10',
          )}
          data-result={correct ? 'correct' : 'incorrect'}
        >
          <p
            className={mergeClassNames(
              'text-sm font-semibold',
              correct ? 'text-emerald-700 dark:text-emerald-400' : 'text-red-700 dark:text-red-400',
            )}
          >
            {t(correct ? 'reviewSession.multipleChoice.correct' : 'reviewSession.multipleChoice.incorrect')}
          </p>
          {content.explanation.trim() !== '' && <MarkdownContent content={content.explanation} className="mt-1 text-sm" />}
        </div>
      )}
    </CardSurface>
  );
}

interface ChoiceButtonProps {
  option: ChoiceOption;
  letter: string;
  square: boolean;
  selected: boolean;
  revealed: boolean;
  onChoose: () => void;
}

function ChoiceButton({ option, letter, square, selected, revealed, onChoose }: ChoiceButtonProps) {
  const wrong = revealed && selected && !option.correct;
  const right = revealed && option.correct;
  return (
    <button
      type="button"
      disabled={revealed}
      aria-pressed={selected}
      onClick={onChoose}
      className={mergeClassNames(
        'flex w-full items-center gap-3 rounded-xl border px-4 py-3 text-left transition-colors',
        !revealed && 'hover:bg-muted',
        !revealed && selected && 'border-primary bg-primary/10',
        right && 'border-emerald-500/60 bg-emerald-500/10',
        wrong && 'border-red-500/60 bg-red-500/10',
      )}
      data-option-state={right ? 'correct' : wrong ? 'wrong' : selected ? 'selected' : 'neutral'}
    >
      <span
        className={mergeClassNames(
          'flex size-7 shrink-0 items-center justify-center border text-xs font-semibold',
          square ? 'rounded-md' : 'rounded-full',
          !revealed && selected && 'border-primary bg-primary-fill text-primary-foreground',
          right && 'border-emerald-500 bg-emerald-500 text-white',
          wrong && 'border-red-500 bg-red-500 text-white',
        )}
      >
        {right ? <Check className="size-4" /> : wrong ? <X className="size-4" /> : letter}
      </span>
      <MarkdownContent content={option.text} className="flex-1 [&_p]:my-0" />
    </button>
  );
}
