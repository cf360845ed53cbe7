import type { CardMedia } from '../../data/cardMedia';

export interface CardSideMedia {
  front: CardMedia[];
  back: CardMedia[];
}

const NO_MEDIA: Readonly<CardSideMedia> = Object.freeze({ front: [], back: [] });

/** Groups media rows by card and side, keeping the order in which they were read. */
export function groupCardMediaBySide(media: readonly CardMedia[]): Map<string, CardSideMedia> {
  const byCard = new Map<string, CardSideMedia>();
  for (const item of media) {
    let sides = byCard.get(item.cardId);
    if (!sides) {
      sides = { front: [], back: [] };
      byCard.set(item.cardId, sides);
    }
    (item.side === 'front' ? sides.front : sides.back).push(item);
  }
  return byCard;
}

export function mediaOfCard(byCard: ReadonlyMap<string, CardSideMedia>, cardId: string): CardSideMedia {
  const sides = byCard.get(cardId) ?? NO_MEDIA;
  return { front: [...sides.front], back: [...sides.back] };
}
