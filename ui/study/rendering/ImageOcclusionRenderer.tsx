import { ImageOff } from 'lucide-react';
import { useMemo } from 'react';
import { maskIdFromTemplateKey, toImageOcclusionContent } from '../../notes/content/imageOcclusion';
import { useI18n } from '../../i18n';
import { CardSurface } from './CardSurface';
import type { CardRendererProps } from './cardRendererProps';
import { ImageOcclusionView } from '../../notes/rendering/ImageOcclusionView';
import { MarkdownContent } from '../../notes/rendering/MarkdownContent';
import { occlusionImageAlt } from '../../notes/rendering/occlusionImageAlt';
import { SideLabel } from './SideLabel';
import { useImageOcclusionSource } from '../../notes/rendering/useImageOcclusionSource';
import { AlertBox } from '../../components/AlertBox';

/** The note's image with this card's area asked; the solution text lives in the side panel. */
export function ImageOcclusionRenderer({ card, revealed }: CardRendererProps) {
  const { t } = useI18n();
  const content = useMemo(() => toImageOcclusionContent(card.noteContent), [card.noteContent]);
  const activeMaskId = maskIdFromTemplateKey(card.templateKey);
  const { source, name, loading } = useImageOcclusionSource(content.imageAssetId, null);

  return (
    <CardSurface className="flex flex-col items-center gap-4 text-center">
      <SideLabel>{t('reviewSession.question')}</SideLabel>
      {content.prompt.trim() !== '' && <MarkdownContent content={content.prompt} className="text-xl font-semibold" />}
      {loading ? (
        <div className="h-72 w-full animate-pulse rounded-xl bg-muted" data-slot="image-placeholder" />
      ) : source !== '' ? (
        <ImageOcclusionView
          source={source}
          alt={occlusionImageAlt(content.prompt, name)}
          masks={content.masks}
          activeMaskId={activeMaskId}
          mode={content.mode}
          state={revealed ? 'answer' : 'question'}
          size="study"
        />
      ) : (
        <AlertBox size="page" className="flex w-full items-center justify-center gap-2 py-10">
          <ImageOff className="size-5" />
          {t('reviewSession.imageOcclusion.imageMissing')}
        </AlertBox>
      )}
    </CardSurface>
  );
}
