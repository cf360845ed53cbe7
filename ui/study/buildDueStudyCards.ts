import type { CardMedia } from '../data/cardMedia';
import { type CardType, DEFAULT_CARD_TYPE } from '../notes/content/cardTypes';
import { groupCardMediaBySide, mediaOfCard } from '../notes/service/cardMediaBySide';
import { parseFsrsCard } from './fsrsCard';
import type { StudyCard } from './studyCard';

export interface StudyCardRow {
  id: string;
  front: string;
  back: string;
  fsrs_state: string | null;
}

export interface StudyNoteInfo {
  cardId: string;
  noteId: string | null;
  type: CardType;
  templateKey: string;
  noteContent: unknown;
}

function withoutNote(cardId: string): StudyNoteInfo {
  return { cardId, noteId: null, type: DEFAULT_CARD_TYPE, templateKey: DEFAULT_CARD_TYPE, noteContent: null };
}

/** The cards due at `moment`, earliest first; never-rated cards are due at `moment` and keep their creation order. */
export function buildDueStudyCards(
  rows: readonly StudyCardRow[],
  media: readonly CardMedia[],
  notes: readonly StudyNoteInfo[],
  moment: Date = new Date(),
): StudyCard[] {
  const mediaByCard = groupCardMediaBySide(media);
  const noteByCard = new Map(notes.map((note) => [note.cardId, note]));
  const cards = rows.map((row): StudyCard => {
    const note = noteByCard.get(row.id) ?? withoutNote(row.id);
    const { front, back } = mediaOfCard(mediaByCard, row.id);
    return {
      id: row.id,
      noteId: note.noteId,
      type: note.type,
      templateKey: note.templateKey,
      noteContent: note.noteContent,
      front: row.front,
      back: row.back,
      frontMedia: front,
      backMedia: back,
      fsrsCard: parseFsrsCard(row.fsrs_state, moment),
    };
  });
  const now = moment.getTime();
  return cards
    .filter((card) => card.fsrsCard.due.getTime() <= now)
    .sort((a, b) => a.fsrsCard.due.getTime() - b.fsrsCard.due.getTime());
}
