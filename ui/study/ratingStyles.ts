import type { TranslationKey } from '../i18n';
import { Rating } from './fsrsCard';

export interface RatingStyle {
  labelKey: TranslationKey;
  className: string;
}

export const RATING_STYLES: Readonly<Record<Rating, RatingStyle>> = {
  [Rating.Again]: {
    labelKey: 'reviewSession.rating.again',
    className: 'border-red-700 bg-red-600 text-white hover:bg-red-700',
  },
  [Rating.Hard]: {
    labelKey: 'reviewSession.rating.hard',
    className: 'border-amber-700 bg-amber-600 text-white hover:bg-amber-700',
  },
  [Rating.Good]: {
    labelKey: 'reviewSession.rating.good',
    className: 'border-violet-700 bg-violet-600 text-white hover:bg-violet-700',
  },
  [Rating.Easy]: {
    labelKey: 'reviewSession.rating.easy',
    className: 'border-emerald-700 bg-emerald-600 text-white hover:bg-emerald-700',
  },
};
