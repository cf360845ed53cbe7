import { listDeckCardMedia } from '../data/card-media';
import { getDatabase } from '../data/database';
import { cardTypeOrDefault, templateKeyOrDefault } from '../decks/noteContent/cardTypes';
import { parseNoteContent } from '../decks/noteContent/parseNoteContent';
import { type StudyCardRow, type StudyNoteInfo, buildDueStudyCards } from './buildDueStudyCards';
import type { StudyCard } from './studyCard';

interface CardNoteRow {
  card_id: string;
  note_id: string | null;
  template_key: string | null;
  note_type: string | null;
  content_json: string | null;
}

// Cards of one note share their creation time; the row id keeps them in the order they were written.
export async function listDeckCardsForStudy(deckId: string): Promise<StudyCardRow[]> {
  const database = await getDatabase();
  return database.select<StudyCardRow>(
    'SELECT id, front, back, fsrs_state FROM cards WHERE deck_id = $1 ORDER BY created_at ASC, rowid ASC',
    [deckId],
  );
}

export async function listDeckCardNotes(deckId: string): Promise<StudyNoteInfo[]> {
  const database = await getDatabase();
  const rows = await database.select<CardNoteRow>(
    'SELECT c.id AS card_id, c.note_id, c.template_key, n.type AS note_type, n.content_json ' +
      'FROM cards c LEFT JOIN card_notes n ON n.id = c.note_id WHERE c.deck_id = $1',
    [deckId],
  );
  return rows.map((row) => ({
    cardId: row.card_id,
    noteId: row.note_id ?? null,
    type: cardTypeOrDefault(row.note_type),
    templateKey: templateKeyOrDefault(row.template_key),
    noteContent: parseNoteContent(row.content_json),
  }));
}

export async function loadDueStudyCards(deckId: string): Promise<StudyCard[]> {
  const [rows, media, notes] = await Promise.all([
    listDeckCardsForStudy(deckId),
    listDeckCardMedia(deckId),
    listDeckCardNotes(deckId),
  ]);
  return buildDueStudyCards(rows, media, notes, new Date());
}
