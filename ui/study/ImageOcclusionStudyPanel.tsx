import { Eye } from 'lucide-react';
import { useMemo } from 'react';
import { Button } from '../components/Button';
import { focusOnMount } from '../components/focusOnMount';
import { maskIdFromTemplateKey, toImageOcclusionContent } from '../notes/content/imageOcclusion';
import { useI18n } from '../i18n';
import type { Rating } from './fsrsCard';
import type { RatingPreview } from './fsrsScheduler';
import { RatingPanel } from './RatingPanel';
import type { StudyCard } from './studyCard';

export interface ImageOcclusionStudyPanelProps {
  card: StudyCard;
  revealed: boolean;
  previews: readonly RatingPreview[];
  saving: boolean;
  error: string | null;
  onReveal: () => void;
  onRate: (rating: Rating) => void;
}

/** Beside the image: which area is asked, then its solution and the ratings. */
export function ImageOcclusionStudyPanel({
  card,
  revealed,
  previews,
  saving,
  error,
  onReveal,
  onRate,
}: ImageOcclusionStudyPanelProps) {
  const { t } = useI18n();
  const content = useMemo(() => toImageOcclusionContent(card.noteContent), [card.noteContent]);
  const activeMaskId = maskIdFromTemplateKey(card.templateKey);
  const position = content.masks.findIndex((mask) => mask.id === activeMaskId);
  const activeMask = position >= 0 ? content.masks[position] : undefined;
  const label = activeMask?.label ? activeMask.label : '-';

  // Part of the session beside the picture, not a landmark of its own.
  return (
    <div
      className="flex flex-col gap-4 rounded-2xl border bg-card p-5 text-card-foreground shadow-sm"
      data-slot="image-occlusion-panel"
    >
      <div>
        <h2 className="font-semibold">{t('reviewSession.imageOcclusion.panelTitle')}</h2>
        <p className="mt-1 text-sm text-muted-foreground">
          {t('reviewSession.imageOcclusion.maskPosition', { current: Math.max(1, position + 1), total: content.masks.length })}
        </p>
      </div>
      {revealed ? (
        <>
          <div className="rounded-xl border border-primary/30 bg-primary/10 p-4" data-slot="image-occlusion-solution">
            <p className="text-xs font-semibold tracking-wider text-violet-700 uppercase dark:text-violet-300">
              {t('reviewSession.imageOcclusion.solution')}
            </p>
            <p className="mt-1 text-lg font-semibold break-words">{label}</p>
            {activeMask?.hint && <p className="mt-1 text-sm text-muted-foreground">{activeMask.hint}</p>}
          </div>
          <RatingPanel previews={previews} saving={saving} error={error} onRate={onRate} layout="vertical" compact />
        </>
      ) : (
        <>
          <p className="text-sm text-muted-foreground">{t('reviewSession.imageOcclusion.revealHint')}</p>
          <Button ref={focusOnMount} size="lg" className="w-full" onClick={onReveal}>
            <Eye />
            {t('reviewSession.showAnswer')}
          </Button>
        </>
      )}
    </div>
  );
}
