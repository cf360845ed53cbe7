import type { TranslationKey } from '../i18n';
import { Rating } from './fsrsCard';

export interface RatingStyle {
  labelKey: TranslationKey;
  className: string;
}

// The shades carry white text at 4.5:1 or more. The ring takes the text colour of the theme and
// stands off the button, so it shows on every rating colour in both themes.
const FOCUS_RING =
  'focus-visible:ring-2 focus-visible:ring-foreground focus-visible:ring-offset-2 focus-visible:ring-offset-background';

export const RATING_STYLES: Readonly<Record<Rating, RatingStyle>> = {
  [Rating.Again]: {
    labelKey: 'reviewSession.rating.again',
    className: `border-red-700 bg-red-600 text-white hover:bg-red-700 ${FOCUS_RING}`,
  },
  [Rating.Hard]: {
    labelKey: 'reviewSession.rating.hard',
    className: `border-amber-800 bg-amber-700 text-white hover:bg-amber-800 ${FOCUS_RING}`,
  },
  [Rating.Good]: {
    labelKey: 'reviewSession.rating.good',
    className: `border-violet-700 bg-violet-600 text-white hover:bg-violet-700 ${FOCUS_RING}`,
  },
  [Rating.Easy]: {
    labelKey: 'reviewSession.rating.easy',
    className: `border-emerald-800 bg-emerald-700 text-white hover:bg-emerald-800 ${FOCUS_RING}`,
  },
};
