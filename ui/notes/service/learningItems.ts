import type { CardType } from '../content/cardTypes';
import { clozeTextFromNote } from '../content/cloze';
import { normalizeImageOcclusionContent } from '../content/imageOcclusion';
import type { DeckCard } from './deckCard';

/** One note as the deck detail shows it. */
export interface LearningItem {
  id: string;
  noteId: string | null;
  type: CardType;
  cards: DeckCard[];
  representative: DeckCard;
  createdAt: string;
}

export function learningItemKey(card: Pick<DeckCard, 'id' | 'noteId'>): string {
  return card.noteId ? `note:${card.noteId}` : `card:${card.id}`;
}

function toLearningItem(id: string, cards: DeckCard[]): LearningItem {
  const representative = cards[0];
  if (!representative) throw new Error('Learning item requires at least one card.');
  return {
    id,
    noteId: representative.noteId,
    type: representative.type,
    cards,
    representative,
    createdAt: representative.createdAt,
  };
}

/** Newest item first; items created at the same moment keep their load order. */
export function groupLearningItems(cards: readonly DeckCard[]): LearningItem[] {
  const cardsByKey = new Map<string, DeckCard[]>();
  for (const card of cards) {
    const key = learningItemKey(card);
    const group = cardsByKey.get(key);
    if (group) group.push(card);
    else cardsByKey.set(key, [card]);
  }
  return [...cardsByKey]
    .map(([key, group]) => toLearningItem(key, group))
    .sort((a, b) => (a.createdAt === b.createdAt ? 0 : a.createdAt < b.createdAt ? 1 : -1));
}

/** The text the deck detail lists and searches an item by. */
export function learningItemText(item: LearningItem): string {
  const { representative } = item;
  if (item.type === 'cloze') return clozeTextFromNote(representative.noteContent, representative.front);
  if (item.type === 'image-occlusion') {
    const content = normalizeImageOcclusionContent(representative.noteContent);
    return [content.prompt, ...content.masks.map((mask) => mask.label)]
      .map((part) => part.trim())
      .filter((part) => part !== '')
      .join(' ');
  }
  return representative.front;
}

export function learningItemCardIds(item: LearningItem): string[] {
  return item.cards.map((card) => card.id);
}
