import { useI18n } from '../../../i18n';
import { ChoiceOptionList } from '../../../notes/rendering';
import { MarkdownContent } from '../../../notes/rendering';
import { toMultipleChoiceContent } from '../../../notes/content';
import type { DeckCard } from '../../../notes/service';
import { ItemSection, ItemViewFrame, type ItemViewPosition } from './ItemViewFrame';

export function MultipleChoiceItemView({ card, ...position }: ItemViewPosition & { card: DeckCard }) {
  const { t } = useI18n();
  const content = toMultipleChoiceContent(card.noteContent, card.front);
  return (
    <ItemViewFrame {...position} badge={t('cardTypes.multipleChoice.label')}>
      <ItemSection title={t('cardEditor.multipleChoice.question')}>
        <MarkdownContent content={content.prompt} />
      </ItemSection>
      <ChoiceOptionList options={content.options} allowMultiple={content.allowMultiple} />
      {content.explanation.trim() !== '' && (
        <ItemSection title={t('cardEditor.multipleChoice.explanation')}>
          <MarkdownContent content={content.explanation} />
        </ItemSection>
      )}
    </ItemViewFrame>
  );
}
