import { getDatabase } from '../data/database';
import { nextTask } from '../lib/nextTask';
import { cardTypeOrDefault, templateKeyOrDefault } from '../notes/content/cardTypes';
import { parseNoteContent } from '../notes/content/parseNoteContent';
import type { StudyCardRow, StudyNoteInfo } from './buildDueStudyCards';
import { type FsrsCard, parseFsrsCard } from './fsrsCard';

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
  k: number;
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

const DECK_ORDER = 'SELECT rowid AS k FROM cards WHERE deck_id = $1 ORDER BY created_at ASC, rowid ASC';
// Short column names keep the answers for a deck of 50,000 cards small.
const QUEUE_FACTS =
  'SELECT rowid AS k, id AS i, note_id AS n, fsrs_state AS s FROM cards WHERE rowid IN (SELECT value FROM json_each($1))';

// The facts are read in parts that are all asked for at once, so no single answer takes the main thread long to read.
const PART = 10_000;

const SLICE = 5_000;

// The deck's cards in creation order; a card removed between the reads is left out.
async function readDeckQueueRows(deckId: string): Promise<QueueRow[]> {
  const database = await getDatabase();
  const keys = (await database.select<{ k: number }>(DECK_ORDER, [deckId])).map((row) => row.k);
  const parts = Array.from({ length: Math.ceil(keys.length / PART) }, (_, index) =>
    database.select<QueueRow>(QUEUE_FACTS, [JSON.stringify(keys.slice(index * PART, (index + 1) * PART))]),
  );
  const byKey = new Map<number, QueueRow>();
  for (const rows of await Promise.all(parts)) for (const row of rows) byKey.set(Number(row.k), row);
  return keys.flatMap((key) => byKey.get(key) ?? []);
}

/**
 * The deck's cards due now, earliest first; never-rated cards are due now and keep their creation order.
 * A stored state that is not JSON fails the whole load, as it fails the card's rating.
 */
export async function loadDueQueue(deckId: string): Promise<QueuedCard[]> {
  const rows = await readDeckQueueRows(deckId);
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
  // Each due moment is taken once, not once per comparison; the stable sort keeps creation order among equals.
  const due = cards.map((card) => ({ card, time: card.fsrsCard.due.getTime() })).filter((entry) => entry.time <= now);
  await nextTask();
  return due.sort((a, b) => a.time - b.time).map((entry) => entry.card);
}
