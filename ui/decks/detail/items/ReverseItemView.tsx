import { useI18n } from '../../../i18n';
import { MarkdownContent } from '../../../notes/rendering';
import { toReverseContent } from '../../../notes/content';
import type { DeckCard } from '../../../notes/service';
import { ItemSection, ItemViewFrame, type ItemViewPosition } from './ItemViewFrame';

function ReverseDirectionCard({ title, question, answer }: { title: string; question: string; answer: string }) {
  const { t } = useI18n();
  return (
    <section className="flex flex-col gap-3 rounded-xl border bg-background/40 p-4">
      <h3 className="text-sm font-semibold">{title}</h3>
      <ItemSection title={t('cardEditor.question')}>
        <MarkdownContent content={question} />
      </ItemSection>
      <ItemSection title={t('cardEditor.answer')}>
        <MarkdownContent content={answer} />
      </ItemSection>
    </section>
  );
}

export function ReverseItemView({ card, ...position }: ItemViewPosition & { card: DeckCard }) {
  const { t } = useI18n();
  const { sideA, sideB } = toReverseContent(card.noteContent, card.front, card.back);
  return (
    <ItemViewFrame {...position} badge={t('decks.learningItem.reverseTwo')}>
      <div className="grid gap-4 lg:grid-cols-2">
        <ReverseDirectionCard title={t('cardEditor.reverse.aToB')} question={sideA} answer={sideB} />
        <ReverseDirectionCard title={t('cardEditor.reverse.bToA')} question={sideB} answer={sideA} />
      </div>
    </ItemViewFrame>
  );
}
