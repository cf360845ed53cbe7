import { listDeckCardMedia } from '../data/cardMedia';
import { getDatabase } from '../data/database';
import { type CardType, cardTypeOrDefault, DEFAULT_CARD_TYPE, templateKeyOrDefault } from '../notes/content/cardTypes';
import { parseNoteContent } from '../notes/content/parseNoteContent';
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

interface StudyCardNoteRow extends StudyCardRow {
  note_id: string | null;
  template_key: string | null;
}

interface DeckNoteRow {
  id: string;
  type: string | null;
  content_json: string | null;
}

const NOTES_OF_DECK_CARDS =
  'SELECT id, type, content_json FROM card_notes WHERE id IN (SELECT note_id FROM cards WHERE deck_id = $1)';

// Gives the main thread back between slices of a long load, so the window keeps answering.
function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

const SLICE = 2_000;

// Each note's content is read once, however many of the deck's cards it has; a card whose note row is
// missing keeps its note id and studies as a basic card without content, as the left join gives it.
async function noteInfosOf(cards: readonly StudyCardNoteRow[], notes: readonly DeckNoteRow[]): Promise<StudyNoteInfo[]> {
  const byId = new Map<string, { type: CardType; content: unknown }>();
  for (let start = 0; start < notes.length; start += SLICE) {
    for (const note of notes.slice(start, start + SLICE)) {
      byId.set(note.id, { type: cardTypeOrDefault(note.type), content: parseNoteContent(note.content_json) });
    }
    await nextTask();
  }
  return cards.map((card) => {
    const note = card.note_id === null ? undefined : byId.get(card.note_id);
    return {
      cardId: card.id,
      noteId: card.note_id ?? null,
      type: note?.type ?? DEFAULT_CARD_TYPE,
      templateKey: templateKeyOrDefault(card.template_key),
      noteContent: note?.content ?? null,
    };
  });
}

export async function loadDueStudyCards(deckId: string): Promise<StudyCard[]> {
  const database = await getDatabase();
  const [rows, media, notes] = await Promise.all([
    database.select<StudyCardNoteRow>(
      'SELECT id, front, back, fsrs_state, note_id, template_key FROM cards WHERE deck_id = $1 ORDER BY created_at ASC, rowid ASC',
      [deckId],
    ),
    listDeckCardMedia(deckId),
    database.select<DeckNoteRow>(NOTES_OF_DECK_CARDS, [deckId]),
  ]);
  const noteInfos = await noteInfosOf(rows, notes);
  const moment = new Date();
  // Built in slices; concatenating them in order and sorting stably again gives the order of one build.
  const due: StudyCard[] = [];
  for (let start = 0; start < rows.length; start += SLICE) {
    await nextTask();
    due.push(...buildDueStudyCards(rows.slice(start, start + SLICE), media, noteInfos.slice(start, start + SLICE), moment));
  }
  await nextTask();
  return due.sort((a, b) => a.fsrsCard.due.getTime() - b.fsrsCard.due.getTime());
}
