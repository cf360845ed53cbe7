import { Check } from 'lucide-react';
import { type ChoiceOption, optionLetter } from '../content';
import { mergeClassNames } from '../../components/mergeClassNames';
import { MarkdownContent } from './MarkdownContent';

export interface ChoiceOptionListProps {
  options: readonly ChoiceOption[];
  allowMultiple?: boolean;
}

/** The options in stored order with their letters; the correct ones are marked. */
export function ChoiceOptionList({ options, allowMultiple = false }: ChoiceOptionListProps) {
  return (
    <ul className="flex flex-col gap-2" data-slot="choice-options">
      {options.map((option, index) => (
        <li
          key={`${index}:${option.id}`}
          className={mergeClassNames(
            'flex items-start gap-3 rounded-xl border px-3 py-2.5',
            option.correct && 'border-success/50 bg-success/10',
          )}
          data-correct={option.correct}
        >
          <span
            className={mergeClassNames(
              'flex size-7 shrink-0 items-center justify-center border text-xs font-semibold',
              allowMultiple ? 'rounded-md' : 'rounded-full',
              option.correct ? 'border-success bg-success text-white' : 'text-muted-foreground',
            )}
          >
            {option.correct ? <Check className="size-4" aria-hidden="true" /> : optionLetter(index)}
          </span>
          <MarkdownContent content={option.text} className="min-w-0 flex-1 pt-0.5" />
        </li>
      ))}
    </ul>
  );
}
