import { TriangleAlert } from 'lucide-react';
import { useI18n } from '../../i18n';
import { CARD_RENDERERS, isRenderedCardType } from './cardRenderers';
import type { CardRendererProps } from './cardRendererProps';
import { AlertBox } from '../../components/AlertBox';
import { RenderErrorBoundary } from '../../components/RenderErrorBoundary';
import { CardRenderError } from '../../notes/rendering';

/** The renderer of the card's type; each card gets a fresh one, so typed input and choices never carry over. */
export function StudyCardView({ card, revealed }: CardRendererProps) {
  const { t } = useI18n();
  if (!isRenderedCardType(card.type)) {
    return (
      <AlertBox size="page" className="flex items-start gap-3 rounded-2xl p-6 text-base">
        <TriangleAlert className="mt-0.5 size-5 shrink-0" />
        <div>
          <p className="font-semibold text-destructive">{t('reviewSession.renderer.unsupportedTitle')}</p>
          <p className="mt-1 text-sm text-muted-foreground">
            {t('reviewSession.renderer.unsupportedDescription', { type: card.type })}
          </p>
        </div>
      </AlertBox>
    );
  }
  const Renderer = CARD_RENDERERS[card.type];
  return (
    <RenderErrorBoundary
      key={card.id}
      logLabel="[TAVORI Zirer] Study card could not be rendered:"
      fallback={(error) => <CardRenderError error={error} />}
    >
      <Renderer card={card} revealed={revealed} />
    </RenderErrorBoundary>
  );
}
