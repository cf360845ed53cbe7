import { useMemo } from 'react';
import { mergeClassNames } from '../../components/mergeClassNames';
import { splitClozeQuestion } from './clozeSentence';
import { MarkdownContent } from './MarkdownContent';

export interface ClozeQuestionProps {
  question: string;
  centered?: boolean;
}

/** The sentence holding the gap stands out; the text around it stays small for context. */
export function ClozeQuestion({ question, centered = false }: ClozeQuestionProps) {
  const { before, sentence, after } = useMemo(() => splitClozeQuestion(question), [question]);
  const alignment = centered ? 'text-center' : 'text-left';
  return (
    <div className={mergeClassNames('flex flex-col gap-3', alignment)} data-slot="cloze-question">
      {before !== '' && <MarkdownContent content={before} className="text-sm text-muted-foreground" />}
      <div className="rounded-xl border-l-4 border-primary bg-primary/10 px-4 py-3" data-slot="cloze-sentence">
        <MarkdownContent content={sentence} className="text-xl font-medium" />
      </div>
      {after !== '' && <MarkdownContent content={after} className="text-sm text-muted-foreground" />}
    </div>
  );
}
