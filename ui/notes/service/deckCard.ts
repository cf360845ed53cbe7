import type { CardMedia } from '../../data/cardMedia';
import type { CardType } from '../content/cardTypes';
import type { CardRecord } from './noteCommands';

/** A card as the deck detail and the editors hold it. */
export interface DeckCard {
  id: string;
  deckId: string;
  noteId: string | null;
  type: CardType;
  templateKey: string;
  noteContent: unknown;
  front: string;
  back: string;
  createdAt: string;
  frontMedia: CardMedia[];
  backMedia: CardMedia[];
}

/** A card just created: the host's record with the saved content and no images yet. */
export function toDeckCard(record: CardRecord, type: CardType, content: unknown): DeckCard {
  return {
    id: record.id,
    deckId: record.deckId,
    noteId: record.noteId,
    type,
    templateKey: record.templateKey,
    noteContent: content,
    front: record.front,
    back: record.back,
    createdAt: record.createdAt,
    frontMedia: [],
    backMedia: [],
  };
}
