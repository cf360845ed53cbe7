import type { TextsOf } from './textsOf';

export const de = {
  'common.cards': 'Karten',
  'common.due': 'fällig',
} as const;

export const en: TextsOf<typeof de> = {
  'common.cards': 'cards',
  'common.due': 'due',
};
