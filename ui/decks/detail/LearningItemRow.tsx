import { Check, ImageIcon, Layers } from 'lucide-react';
import type { Ref } from 'react';
import { mergeClassNames } from '../../components/mergeClassNames';
import { useI18n } from '../../i18n';
import { learningItemText, type LearningItem } from '../../notes/service';
import { markdownToPlainText } from '../../notes/rendering/plainText';

export interface LearningItemRowProps {
  ref?: Ref<HTMLLIElement>;
  /** Position among all rows of the list (0-based), also when only some of them are drawn. */
  index: number;
  setSize: number;
  item: LearningItem;
  position: number;
  selectionMode: boolean;
  checked: boolean;
  selected: boolean;
  onClick: () => void;
}

function useRowTexts(item: LearningItem): { title: string; subtitle: string } {
  const { t } = useI18n();
  const text = learningItemText(item);
  const count = item.cards.length;
  const title =
    item.type === 'image-occlusion' && text.trim() === ''
      ? t('decks.learningItem.imageOcclusionTitle')
      : markdownToPlainText(text) || t('decks.cards.imageQuestion');
  if (item.type === 'cloze') {
    return { title, subtitle: count === 1 ? t('decks.learningItem.clozeOne') : t('decks.learningItem.clozeMany', { count }) };
  }
  if (item.type === 'image-occlusion') {
    return {
      title,
      subtitle: count === 1 ? t('decks.learningItem.imageOcclusionOne') : t('decks.learningItem.imageOcclusionMany', { count }),
    };
  }
  return { title, subtitle: markdownToPlainText(item.representative.back) || t('decks.cards.imageAnswer') };
}

export function LearningItemRow({
  ref,
  index,
  setSize,
  item,
  position,
  selectionMode,
  checked,
  selected,
  onClick,
}: LearningItemRowProps) {
  const { title, subtitle } = useRowTexts(item);
  const hasImages = item.cards.some((card) => card.frontMedia.length > 0 || card.backMedia.length > 0);
  const highlighted = selectionMode ? checked : selected;
  return (
    <li
      ref={ref}
      role="option"
      aria-selected={highlighted}
      aria-setsize={setSize}
      aria-posinset={index + 1}
      data-index={index}
      data-item-id={item.id}
      onClick={onClick}
      className={mergeClassNames(
        'flex cursor-pointer items-center gap-3 rounded-lg border border-transparent px-3 py-2 text-sm transition-colors',
        highlighted ? 'border-primary/40 bg-primary/10' : 'hover:bg-muted/60',
      )}
    >
      <span className="flex w-6 shrink-0 justify-center text-xs text-muted-foreground tabular-nums">
        {selectionMode ? (
          <span
            aria-hidden="true"
            className={mergeClassNames(
              'flex size-4 items-center justify-center rounded border',
              checked ? 'border-primary bg-primary-fill text-primary-foreground' : 'border-muted-foreground/50',
            )}
          >
            {checked && <Check className="size-3" />}
          </span>
        ) : (
          position
        )}
      </span>
      <span className="min-w-0 flex-1">
        <span className="block truncate font-medium">{title}</span>
        <span className="block truncate text-xs text-muted-foreground">{subtitle}</span>
      </span>
      <span className="flex shrink-0 gap-1 text-muted-foreground">
        {item.cards.length > 1 && <Layers className="size-3.5" aria-hidden="true" />}
        {hasImages && <ImageIcon className="size-3.5" aria-hidden="true" />}
      </span>
    </li>
  );
}
