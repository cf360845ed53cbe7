import { useState } from 'react';
import { useI18n } from '../../../i18n';
import { ClozeQuestion, MarkdownContent } from '../../../notes/rendering';
import { clozeAnswers, clozeNumberFromTemplateKey, clozeTextFromNote } from '../../../notes/content';
import type { DeckCard, LearningItem } from '../../../notes/service';
import { ItemSection, ItemViewFrame, type ItemViewPosition } from './ItemViewFrame';
import { variantButtonClassName } from './variantButton';

// By gap number; cards without one go last, equal numbers keep their order.
function byGapNumber(cards: readonly DeckCard[]): DeckCard[] {
  const rank = (card: DeckCard) => clozeNumberFromTemplateKey(card.templateKey) ?? Number.POSITIVE_INFINITY;
  return [...cards].sort((a, b) => (rank(a) === rank(b) ? 0 : rank(a) < rank(b) ? -1 : 1));
}

/** Shown with a key per item, so the chosen variant starts afresh for every item. */
export function ClozeItemView({ item, ...position }: ItemViewPosition & { item: LearningItem }) {
  const { t } = useI18n();
  const cards = byGapNumber(item.cards);
  const [selectedId, setSelectedId] = useState(cards[0]?.id ?? null);
  const selected = cards.find((card) => card.id === selectedId) ?? cards[0];
  const count = cards.length;
  const { representative } = item;
  const gap = clozeNumberFromTemplateKey(selected.templateKey);
  const answers = clozeAnswers(clozeTextFromNote(representative.noteContent, representative.back), gap ?? 1);

  return (
    <ItemViewFrame
      {...position}
      badge={count === 1 ? t('decks.learningItem.clozeOne') : t('decks.learningItem.clozeMany', { count })}
    >
      <ItemSection title={t('decks.learningItem.variants')} hint={t('decks.learningItem.variantHint')}>
        <div className="flex flex-wrap gap-1.5">
          {cards.map((card) => {
            const number = clozeNumberFromTemplateKey(card.templateKey);
            return (
              <button
                key={card.id}
                type="button"
                aria-pressed={card.id === selected.id}
                className={variantButtonClassName(card.id === selected.id)}
                onClick={() => setSelectedId(card.id)}
              >
                c{number ?? '?'}
              </button>
            );
          })}
        </div>
      </ItemSection>
      <ItemSection title={t('decks.learningItem.context')}>
        <ClozeQuestion question={selected.front} />
      </ItemSection>
      {answers.length > 0 && (
        <ItemSection title={t('decks.learningItem.solution')}>
          {answers.map((answer, index) => (
            <MarkdownContent key={index} content={answer} />
          ))}
        </ItemSection>
      )}
    </ItemViewFrame>
  );
}
