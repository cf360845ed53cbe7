import { useState } from 'react';
import { useI18n } from '../../../i18n';
import { ImageOcclusionView, MarkdownContent, occlusionImageAlt, useImageOcclusionSource } from '../../../notes/rendering';
import { maskIdFromTemplateKey, toImageOcclusionContent } from '../../../notes/content';
import type { LearningItem } from '../../../notes/service';
import { ItemSection, ItemViewFrame, type ItemViewPosition } from './ItemViewFrame';
import { variantButtonClassName } from './variantButton';

/** Shown with a key per item, so the chosen mask starts afresh for every item. */
export function ImageOcclusionItemView({ item, ...position }: ItemViewPosition & { item: LearningItem }) {
  const { t } = useI18n();
  const content = toImageOcclusionContent(item.representative.noteContent);
  const image = useImageOcclusionSource(content.imageAssetId, null);
  const [selectedMaskId, setSelectedMaskId] = useState<string | null>(content.masks[0]?.id ?? null);
  const shownMask = content.masks.find((mask) => mask.id === selectedMaskId) ?? content.masks[0];
  const count = item.cards.length;

  return (
    <ItemViewFrame
      {...position}
      badge={count === 1 ? t('decks.learningItem.imageOcclusionOne') : t('decks.learningItem.imageOcclusionMany', { count })}
    >
      <ItemSection title={t('decks.learningItem.variants')} hint={t('decks.learningItem.imageOcclusionVariantHint')}>
        <div className="flex flex-wrap gap-1.5">
          {item.cards.map((card, index) => {
            const maskId = maskIdFromTemplateKey(card.templateKey);
            const active = maskId !== null && maskId === selectedMaskId;
            return (
              <button
                key={card.id}
                type="button"
                aria-pressed={active}
                className={variantButtonClassName(active)}
                onClick={() => setSelectedMaskId(maskId)}
              >
                {index + 1}
              </button>
            );
          })}
        </div>
      </ItemSection>
      {content.prompt.trim() !== '' && <MarkdownContent content={content.prompt} />}
      {image.source !== '' ? (
        <ImageOcclusionView
          source={image.source}
          alt={occlusionImageAlt(content.prompt, image.name)}
          masks={content.masks}
          activeMaskId={selectedMaskId}
          mode={content.mode}
          state="overview"
        />
      ) : (
        <div className="h-48 animate-pulse rounded-xl bg-muted/60" aria-hidden="true" />
      )}
      {shownMask && (
        <ItemSection title={t('decks.learningItem.solution')}>
          <p className="font-medium">{shownMask.label}</p>
          {shownMask.hint && <p className="text-sm text-muted-foreground">{shownMask.hint}</p>}
        </ItemSection>
      )}
    </ItemViewFrame>
  );
}
