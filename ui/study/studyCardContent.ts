import { type CardMediaRow, cardMediaFromRow } from '../data/cardMedia';
import { getDatabase } from '../data/database';
import { cardTypeOrDefault, DEFAULT_CARD_TYPE, templateKeyOrDefault } from '../notes/content/cardTypes';
import { parseNoteContent } from '../notes/content/parseNoteContent';
import { groupCardMediaBySide, mediaOfCard } from '../notes/service/cardMediaBySide';
import { parseFsrsCard } from './fsrsCard';
import type { StudyCard } from './studyCard';
import type { QueuedCard } from './studyQueue';

interface CardRow {
  k: number;
  id: string;
  note_id: string | null;
  front: string;
  back: string;
  template_key: string | null;
  fsrs_state: string | null;
}

interface NoteRow {
  id: string;
  type: string | null;
  content_json: string | null;
}

const CARDS =
  'SELECT rowid AS k, id, note_id, front, back, template_key, fsrs_state FROM cards ' +
  'WHERE rowid IN (SELECT value FROM json_each($1))';
const NOTES =
  'SELECT id, type, content_json FROM card_notes WHERE id IN ' +
  '(SELECT note_id FROM cards WHERE rowid IN (SELECT value FROM json_each($1)))';
const MEDIA =
  'SELECT id, card_id, side, relative_path, mime_type, original_name, sort_order FROM card_media ' +
  'WHERE card_id IN (SELECT id FROM cards WHERE rowid IN (SELECT value FROM json_each($1))) ORDER BY card_id, side, sort_order';

// A card whose row is gone since the queue was read studies as an empty new card; its rating then fails as it would have.
const GONE: Omit<CardRow, 'k'> = { id: '', note_id: null, front: '', back: '', template_key: null, fsrs_state: null };

/**
 * What the queued cards show and the state they are rated from, in queue order; `moment` is the
 * queue's loading moment. A note's content is parsed once for all its cards; a card whose note row
 * is missing keeps its note id and studies as a basic card without content.
 */
export async function loadStudyCardContent(queued: readonly QueuedCard[], moment: Date): Promise<StudyCard[]> {
  if (queued.length === 0) return [];
  const database = await getDatabase();
  const rowids = JSON.stringify(queued.map((card) => card.rowid));
  const [cards, notes, media] = await Promise.all([
    database.select<CardRow>(CARDS, [rowids]),
    database.select<NoteRow>(NOTES, [rowids]),
    database.select<CardMediaRow>(MEDIA, [rowids]),
  ]);
  const cardByRowid = new Map(cards.map((row) => [Number(row.k), row]));
  const noteById = new Map(
    notes.map((note) => [note.id, { type: cardTypeOrDefault(note.type), content: parseNoteContent(note.content_json) }]),
  );
  const mediaByCard = groupCardMediaBySide(media.map(cardMediaFromRow));
  return queued.map((card): StudyCard => {
    const row = cardByRowid.get(card.rowid) ?? GONE;
    const noteId = row.note_id ?? null;
    const note = noteId === null ? undefined : noteById.get(noteId);
    const { front, back } = mediaOfCard(mediaByCard, row.id);
    return {
      id: row.id,
      noteId,
      type: note?.type ?? DEFAULT_CARD_TYPE,
      templateKey: templateKeyOrDefault(row.template_key),
      noteContent: note?.content ?? null,
      front: row.front,
      back: row.back,
      frontMedia: front,
      backMedia: back,
      fsrsCard: parseFsrsCard(row.fsrs_state, moment),
    };
  });
}
