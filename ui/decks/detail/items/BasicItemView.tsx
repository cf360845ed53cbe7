import { useI18n } from '../../../i18n';
import { MarkdownContent, MediaStrip } from '../../../notes/rendering';
import type { DeckCard } from '../../../notes/service';
import { ItemSection, ItemViewFrame, type ItemViewPosition } from './ItemViewFrame';

export function BasicItemView({ card, ...position }: ItemViewPosition & { card: DeckCard }) {
  const { t } = useI18n();
  return (
    <ItemViewFrame {...position}>
      <ItemSection title={t('cardEditor.question')}>
        <MarkdownContent content={card.front} />
        {card.frontMedia.length > 0 && <MediaStrip media={card.frontMedia} />}
      </ItemSection>
      <ItemSection title={t('cardEditor.answer')}>
        <MarkdownContent content={card.back} />
        {card.backMedia.length > 0 && <MediaStrip media={card.backMedia} />}
      </ItemSection>
    </ItemViewFrame>
  );
}
