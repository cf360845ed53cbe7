import { getDatabase } from '../data/database';
import { cardTypeOrDefault, templateKeyOrDefault } from '../decks/noteContent/cardTypes';
import { parseNoteContent } from '../decks/noteContent/parseNoteContent';
import type { StudyCardRow, StudyNoteInfo } from './buildDueStudyCards';
import { type FsrsCard, parseFsrsCard } from './fsrsCard';
import { nextTask } from './nextTask';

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

interface QueueRow {
  i: string;
  n: string | null;
  s: string | null;
}

/** What ordering the queue needs of a card; its texts and images are read when it is about to be shown. */
export interface QueuedCard {
  id: string;
  noteId: string | null;
  fsrsCard: FsrsCard;
}

// Short column names keep the answer for a deck of 50,000 cards small.
const DECK_QUEUE =
  'SELECT id AS i, note_id AS n, fsrs_state AS s FROM cards WHERE deck_id = $1 ORDER BY created_at ASC, rowid ASC';

const SLICE = 5_000;

/**
 * The deck's cards due now, earliest first; never-rated cards are due now and keep their creation order.
 * A stored state that is not JSON fails the whole load, as it fails the card's rating.
 */
export async function loadDueQueue(deckId: string): Promise<QueuedCard[]> {
  const database = await getDatabase();
  const rows = await database.select<QueueRow>(DECK_QUEUE, [deckId]);
  const moment = new Date();
  const cards: QueuedCard[] = [];
  for (let start = 0; start < rows.length; start += SLICE) {
    await nextTask();
    for (const row of rows.slice(start, start + SLICE)) {
      cards.push({ id: row.i, noteId: row.n ?? null, fsrsCard: parseFsrsCard(row.s, moment) });
    }
  }
  await nextTask();
  const now = moment.getTime();
  const due = cards.filter((card) => card.fsrsCard.due.getTime() <= now);
  await nextTask();
  return due.sort((a, b) => a.fsrsCard.due.getTime() - b.fsrsCard.due.getTime());
}
