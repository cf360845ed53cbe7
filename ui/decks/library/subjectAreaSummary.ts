import type { TranslationKey, TranslationParams } from '../../i18n';

type Translate = (key: TranslationKey, params?: TranslationParams) => string;

/** A group's deck and card count, each singular for a count of one. */
export function subjectAreaSummary(t: Translate, deckCount: number, cardCount: number): string {
  if (cardCount === 1) {
    return deckCount === 1
      ? t('decks.subjectAreas.summaryOneDeckOneCard')
      : t('decks.subjectAreas.summaryManyDecksOneCard', { decks: deckCount });
  }
  return deckCount === 1
    ? t('decks.subjectAreas.summaryOne', { cards: cardCount })
    : t('decks.subjectAreas.summaryMany', { decks: deckCount, cards: cardCount });
}
