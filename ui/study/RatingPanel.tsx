import { type KeyboardEvent, useEffect, useId, useRef } from 'react';
import { Button } from '../components/Button';
import { mergeClassNames } from '../components/mergeClassNames';
import { useI18n } from '../i18n';
import type { Rating } from './fsrsCard';
import type { RatingPreview } from './fsrsScheduler';
import { formatIntervalLabel } from './formatIntervalLabel';
import { RATING_STYLES } from './ratingStyles';
import { scrollBelowCard } from './scrollBelowCard';
import { AlertBox } from '../components/AlertBox';

// Enter never rates, not even on a focused rating button; the learner rates by clicking.
function suppressEnter(event: KeyboardEvent<HTMLButtonElement>) {
  if (event.key === 'Enter') event.preventDefault();
}

export interface RatingPanelProps {
  previews: readonly RatingPreview[];
  saving: boolean;
  error: string | null;
  onRate: (rating: Rating) => void;
  layout?: 'horizontal' | 'vertical';
  compact?: boolean;
}

/** The four ratings, each with the interval it would give; the rating itself is always the learner's choice. */
export function RatingPanel({ previews, saving, error, onRate, layout = 'horizontal', compact = false }: RatingPanelProps) {
  const { t, locale } = useI18n();
  const promptId = useId();
  const group = useRef<HTMLDivElement>(null);
  const vertical = layout === 'vertical';

  // The panel appears with the answer: the keyboard user lands here, one Tab before the first rating.
  useEffect(() => {
    if (!group.current) return;
    group.current.focus({ preventScroll: true });
    scrollBelowCard(group.current);
  }, []);

  return (
    <div
      ref={group}
      role="group"
      aria-labelledby={promptId}
      tabIndex={-1}
      className={mergeClassNames(
        'flex flex-col gap-3 rounded-xl outline-none focus-visible:ring-2 focus-visible:ring-ring/50 focus-visible:ring-offset-4 focus-visible:ring-offset-background',
        vertical ? 'items-stretch text-left' : 'text-center',
      )}
      data-slot="rating-panel"
    >
      <p id={promptId} className="text-sm text-muted-foreground">
        {t('reviewSession.rating.prompt')}
      </p>
      <div className={mergeClassNames('grid gap-2', vertical ? 'grid-cols-1' : 'grid-cols-2 md:grid-cols-4')}>
        {previews.map((preview) => {
          const style = RATING_STYLES[preview.rating];
          return (
            <Button
              key={preview.rating}
              disabled={saving}
              onClick={() => onRate(preview.rating)}
              onKeyDown={suppressEnter}
              className={mergeClassNames(
                'h-auto border',
                vertical ? 'flex-row justify-between' : 'flex-col gap-0.5',
                compact ? 'px-3 py-2' : 'px-4 py-3',
                style.className,
              )}
              data-rating={preview.rating}
            >
              <span className={mergeClassNames('font-semibold', !compact && !vertical && 'text-base')}>{t(style.labelKey)}</span>
              <span className="text-xs font-normal">{formatIntervalLabel(preview.due, locale)}</span>
            </Button>
          );
        })}
      </div>
      {error !== null && <AlertBox>{error}</AlertBox>}
    </div>
  );
}
