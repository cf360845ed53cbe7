import type { TranslationKey, TranslationParams } from '../../i18n';

type Translate = (key: TranslationKey, params?: TranslationParams) => string;

export interface DeleteAreaTexts {
  decks: string;
  cards: string;
  summary: string;
}

export function deleteAreaTexts(t: Translate, name: string, deckCount: number, cardCount: number): DeleteAreaTexts {
  const decks =
    deckCount === 1
      ? t('decks.subjectAreas.deleteDialog.deckOne')
      : t('decks.subjectAreas.deleteDialog.deckMany', { count: deckCount });
  const cards =
    cardCount === 1
      ? t('decks.subjectAreas.deleteDialog.cardOne')
      : t('decks.subjectAreas.deleteDialog.cardMany', { count: cardCount });
  const summary =
    deckCount === 0
      ? t('decks.subjectAreas.deleteDialog.empty', { name })
      : t('decks.subjectAreas.deleteDialog.summary', { name, decks, cards });
  return { decks, cards, summary };
}
