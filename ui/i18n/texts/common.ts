import type { TextsOf } from './textsOf';

export const de = {
  'common.card': 'Karte',
  'common.cards': 'Karten',
  'common.close': 'Schließen',
  'common.due': 'fällig',
  'common.preparingCollection': 'Deine Sammlung wird vorbereitet...',
  'common.renderError.card': 'Diese Karte kann nicht angezeigt werden.',
  'common.renderError.screen': 'Diese Ansicht kann nicht angezeigt werden.',
  'common.renderError.backToOverview': 'Zur Übersicht',
} as const;

export const en: TextsOf<typeof de> = {
  'common.card': 'card',
  'common.cards': 'cards',
  'common.close': 'Close',
  'common.due': 'due',
  'common.preparingCollection': 'Preparing your collection...',
  'common.renderError.card': 'This card cannot be shown.',
  'common.renderError.screen': 'This view cannot be shown.',
  'common.renderError.backToOverview': 'Back to the overview',
};
