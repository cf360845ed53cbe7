import { TriangleAlert } from 'lucide-react';
import { useI18n } from '../../i18n';
import { getCardRenderer } from './cardRenderers';
import type { CardRendererProps } from './cardRendererProps';

/** The renderer of the card's type; each card gets a fresh one, so typed input and choices never carry over. */
export function StudyCardView({ card, revealed }: CardRendererProps) {
  const { t } = useI18n();
  const Renderer = getCardRenderer(card.type);
  if (Renderer === null) {
    return (
      <div className="flex items-start gap-3 rounded-2xl border border-destructive/40 bg-destructive/10 p-6" role="alert">
        <TriangleAlert className="mt-0.5 size-5 shrink-0 text-destructive" />
        <div>
          <p className="font-semibold text-destructive">{t('reviewSession.renderer.unsupportedTitle')}</p>
          <p className="mt-1 text-sm text-muted-foreground">
            {t('reviewSession.renderer.unsupportedDescription', { type: card.type })}
          </p>
        </div>
      </div>
    );
  }
  return <Renderer key={card.id} card={card} revealed={revealed} />;
}
