import { listCardMedia, listDeckCardMedia } from '../../data/cardMedia';
import { getDatabase } from '../../data/database';
import { removeCardImage } from '../../data/imageFiles';
import { cardTypeOrDefault, templateKeyOrDefault } from '../content/cardTypes';
import { parseNoteContent } from '../content/parseNoteContent';
import { groupCardMediaBySide, mediaOfCard } from './cardMediaBySide';
import type { DeckCard } from './deckCard';

export interface DeckCardRow {
  id: string;
  deck_id: string;
  front: string;
  back: string;
  created_at: string;
  note_id: string | null;
  template_key: string | null;
  note_type: string | null;
  content_json: string | null;
}

// Cards of one note share their creation time; the row id keeps them in the order they were written.
export async function selectDeckCardRows(deckId: string): Promise<DeckCardRow[]> {
  const database = await getDatabase();
  return database.select<DeckCardRow>(
    'SELECT c.id, c.deck_id, c.front, c.back, c.created_at, c.note_id, c.template_key, n.type AS note_type, n.content_json ' +
      'FROM cards c LEFT JOIN card_notes n ON n.id = c.note_id WHERE c.deck_id = $1 ORDER BY c.created_at ASC, c.rowid ASC',
    [deckId],
  );
}

export async function loadDeckCards(deckId: string): Promise<DeckCard[]> {
  const [rows, media] = await Promise.all([selectDeckCardRows(deckId), listDeckCardMedia(deckId)]);
  const mediaByCard = groupCardMediaBySide(media);
  return rows.map((row) => {
    const { front, back } = mediaOfCard(mediaByCard, row.id);
    return {
      id: row.id,
      deckId: row.deck_id,
      noteId: row.note_id ?? null,
      type: cardTypeOrDefault(row.note_type),
      templateKey: templateKeyOrDefault(row.template_key),
      noteContent: parseNoteContent(row.content_json),
      front: row.front,
      back: row.back,
      createdAt: row.created_at,
      frontMedia: front,
      backMedia: back,
    };
  });
}

interface CardNoteCountRow {
  note_id: string | null;
  note_card_count: unknown;
}

/**
 * Deletes one card, and its note with the note's images when it was the note's last card.
 * Files go only after the rows that name them are gone.
 */
export async function deleteCard(cardId: string): Promise<void> {
  const database = await getDatabase();
  const cardMedia = await listCardMedia(cardId);
  const [card] = await database.select<CardNoteCountRow>(
    'SELECT note_id, (SELECT COUNT(*) FROM cards AS sibling WHERE sibling.note_id = cards.note_id) AS note_card_count ' +
      'FROM cards WHERE id = $1 LIMIT 1',
    [cardId],
  );
  const noteId = card?.note_id ?? null;
  const lastOfNote = noteId !== null && Number(card?.note_card_count) <= 1;
  const notePaths = lastOfNote
    ? (await database.select<{ relative_path: string }>('SELECT relative_path FROM note_media WHERE note_id = $1', [noteId])).map(
        (row) => row.relative_path,
      )
    : [];

  await database.execute('DELETE FROM cards WHERE id = $1', [cardId]);
  if (lastOfNote) await database.execute('DELETE FROM card_notes WHERE id = $1', [noteId]);

  await Promise.all([...cardMedia.map((media) => media.relativePath), ...notePaths].map((path) => removeCardImage(path)));
}
