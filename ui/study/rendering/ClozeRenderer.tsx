import { useMemo } from 'react';
import { clozeAnswers, clozeNumberFromTemplateKey, clozeTextFromNote } from '../../notes/content/cloze';
import { useI18n } from '../../i18n';
import { CardSurface } from './CardSurface';
import type { CardRendererProps } from './cardRendererProps';
import { ClozeQuestion } from '../../notes/rendering/ClozeQuestion';
import { MarkdownContent } from '../../notes/rendering/MarkdownContent';
import { SideLabel } from './SideLabel';

/** The answers of this card's gap, a blank line between them; empty when the key names no gap. */
export function clozeSolutionText(noteContent: unknown, back: string, templateKey: string): string {
  const number = clozeNumberFromTemplateKey(templateKey);
  if (number === null) return '';
  return clozeAnswers(clozeTextFromNote(noteContent, back), number).join('\n\n');
}

export function ClozeRenderer({ card, revealed }: CardRendererProps) {
  const { t } = useI18n();
  const solution = useMemo(
    () => clozeSolutionText(card.noteContent, card.back, card.templateKey),
    [card.noteContent, card.back, card.templateKey],
  );

  if (!revealed) {
    return (
      <CardSurface className="flex min-h-[360px] flex-col justify-center gap-4 text-center">
        <SideLabel>{t('reviewSession.question')}</SideLabel>
        <ClozeQuestion question={card.front} centered />
      </CardSurface>
    );
  }
  return (
    <CardSurface className="flex flex-col gap-5">
      <div className="flex flex-col gap-3">
        <SideLabel>{t('reviewSession.question')}</SideLabel>
        <ClozeQuestion question={card.front} />
      </div>
      {solution !== '' && (
        <div className="rounded-xl border border-primary/30 bg-primary/10 p-4" data-slot="cloze-solution">
          <SideLabel className="text-violet-700 dark:text-violet-300">{t('reviewSession.cloze.solution')}</SideLabel>
          <MarkdownContent content={solution} className="mt-2 text-lg font-medium" />
        </div>
      )}
      <div>
        <SideLabel className="text-primary">{t('reviewSession.answer')}</SideLabel>
        <MarkdownContent content={card.back} className="mt-2" />
      </div>
    </CardSurface>
  );
}
