import type { TranslationKey } from './dictionaries';

/** The word for cards after a count: one card, any other number of cards. */
export function cardsWord(count: number): TranslationKey {
  return count === 1 ? 'common.card' : 'common.cards';
}
