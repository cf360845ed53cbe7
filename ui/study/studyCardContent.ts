import { type CardMediaRow, cardMediaFromRow } from '../data/cardMedia';
import { getDatabase } from '../data/database';
import { cardTypeOrDefault, DEFAULT_CARD_TYPE, templateKeyOrDefault } from '../notes/content/cardTypes';
import { parseNoteContent } from '../notes/content/parseNoteContent';
import { groupCardMediaBySide, mediaOfCard } from '../notes/service/cardMediaBySide';
import type { StudyCard } from './studyCard';
import type { QueuedCard } from './studyQueue';

interface CardTextRow {
  id: string;
  front: string;
  back: string;
  template_key: string | null;
}

interface NoteRow {
  id: string;
  type: string | null;
  content_json: string | null;
}

const CARD_TEXTS = 'SELECT id, front, back, template_key FROM cards WHERE id IN (SELECT value FROM json_each($1))';
const NOTES = 'SELECT id, type, content_json FROM card_notes WHERE id IN (SELECT value FROM json_each($1))';
const MEDIA =
  'SELECT id, card_id, side, relative_path, mime_type, original_name, sort_order FROM card_media ' +
  'WHERE card_id IN (SELECT value FROM json_each($1)) ORDER BY card_id, side, sort_order';

// A card whose row is gone since the queue was read studies with empty sides; its rating then fails as it would have.
const GONE: CardTextRow = { id: '', front: '', back: '', template_key: null };

/**
 * What the queued cards show: texts, note content and images, in queue order. A note's content is
 * parsed once for all its cards; a card whose note row is missing keeps its note id and studies as a
 * basic card without content.
 */
export async function loadStudyCardContent(queued: readonly QueuedCard[]): Promise<StudyCard[]> {
  if (queued.length === 0) return [];
  const database = await getDatabase();
  const cardIds = JSON.stringify(queued.map((card) => card.id));
  const noteIds = JSON.stringify([...new Set(queued.flatMap((card) => (card.noteId === null ? [] : [card.noteId])))]);
  const [texts, notes, media] = await Promise.all([
    database.select<CardTextRow>(CARD_TEXTS, [cardIds]),
    database.select<NoteRow>(NOTES, [noteIds]),
    database.select<CardMediaRow>(MEDIA, [cardIds]),
  ]);
  const textById = new Map(texts.map((row) => [row.id, row]));
  const noteById = new Map(
    notes.map((note) => [note.id, { type: cardTypeOrDefault(note.type), content: parseNoteContent(note.content_json) }]),
  );
  const mediaByCard = groupCardMediaBySide(media.map(cardMediaFromRow));
  return queued.map((card): StudyCard => {
    const text = textById.get(card.id) ?? GONE;
    const note = card.noteId === null ? undefined : noteById.get(card.noteId);
    const { front, back } = mediaOfCard(mediaByCard, card.id);
    return {
      id: card.id,
      noteId: card.noteId,
      type: note?.type ?? DEFAULT_CARD_TYPE,
      templateKey: templateKeyOrDefault(text.template_key),
      noteContent: note?.content ?? null,
      front: text.front,
      back: text.back,
      frontMedia: front,
      backMedia: back,
      fsrsCard: card.fsrsCard,
    };
  });
}
