import type { CardMedia } from '../data/cardMedia';
import type { CardType } from '../notes/content/cardTypes';
import type { FsrsCard } from './fsrsCard';

export interface StudyCard {
  id: string;
  noteId: string | null;
  type: CardType;
  templateKey: string;
  noteContent: unknown;
  front: string;
  back: string;
  frontMedia: CardMedia[];
  backMedia: CardMedia[];
  fsrsCard: FsrsCard;
}

/** How many of the most recently placed notes the queue tries not to repeat. */
export const SIBLING_WINDOW = 2;

export type SiblingCard = Pick<StudyCard, 'id' | 'noteId'>;

/** Cards with the same key come from the same note. */
export function siblingKey(card: SiblingCard): string {
  return card.noteId ? `note:${card.noteId}` : `card:${card.id}`;
}
