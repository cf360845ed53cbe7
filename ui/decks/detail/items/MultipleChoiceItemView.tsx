import { useI18n } from '../../../i18n';
import { ChoiceOptionList } from '../../../editors/multipleChoice/ChoiceOptionList';
import { MarkdownContent } from '../../../study/rendering';
import { toMultipleChoiceContent } from '../../noteContent';
import type { DeckCard } from '../../noteService';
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
