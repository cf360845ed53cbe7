import { getDatabase } from '../data/database';
import { nextTask } from '../lib/nextTask';
import { cardTypeOrDefault, templateKeyOrDefault } from '../notes/content/cardTypes';
import { parseNoteContent } from '../notes/content/parseNoteContent';
import type { StudyCardRow, StudyNoteInfo } from './buildDueStudyCards';
import { parseFsrsCard } from './fsrsCard';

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
  g: number | null;
  m: string | null;
  d: unknown;
}

/** A due card as the queue orders it; its texts, images and state are read when it is about to be shown. */
export interface QueuedCard {
  rowid: number;
}

/** The deck's due cards, earliest first, with what the interleaving needs to keep siblings apart. */
export interface DueQueue {
  /** The loading moment: a never-rated card is due at it. */
  moment: Date;
  cards: QueuedCard[];
  /** Per card, a number shared exactly by the cards of one note. */
  siblingKeys: Int32Array;
  siblingKeyCount: number;
}

const digits = (count: number) => '[0-9]'.repeat(count);
// A state the page's JSON reader certainly accepts as an object whose `due` is the 24 characters after
// `{"due":"`: the key comes first and only once, nothing in the text is escaped, and it holds no NUL
// (where SQLite's JSON check stops reading). Only its due is sent; any other state is sent whole and
// parsed at once, so an unreadable one fails the load.
const CERTAIN_STATE =
  `c.fsrs_state GLOB '{"due":"${digits(4)}-${digits(2)}-${digits(2)}T${digits(2)}:${digits(2)}:${digits(2)}.${digits(3)}Z"*' ` +
  "AND instr(c.fsrs_state, '\\') = 0 AND instr(c.fsrs_state, char(0)) = 0 " +
  `AND c.fsrs_state NOT GLOB '{"due":"*"due"*' AND json_valid(c.fsrs_state)`;
// "d" and the due, "s" and the whole state, null for a never-rated card, or a stored value that is not text as it is.
const STORED_DUE =
  "CASE WHEN typeof(c.fsrs_state) = 'blob' THEN c.fsrs_state WHEN c.fsrs_state IS NULL OR c.fsrs_state = '' THEN NULL " +
  `WHEN ${CERTAIN_STATE} THEN 'd' || substr(c.fsrs_state, 9, 24) ELSE 's' || c.fsrs_state END`;
// Cards of one note share the note's row id; a note id without its row is sent as it is. Short names keep the answer small.
const QUEUE_ROWS =
  "SELECT c.rowid AS k, CASE WHEN c.note_id <> '' THEN n.rowid END AS g, " +
  "CASE WHEN c.note_id <> '' AND n.rowid IS NULL THEN c.note_id END AS m, " +
  `${STORED_DUE} AS d FROM cards c LEFT JOIN card_notes n ON n.id = c.note_id ` +
  'WHERE c.deck_id = $1 ORDER BY c.created_at ASC, c.rowid ASC';

const SLICE = 10_000;

function dueTime(stored: unknown, moment: Date): number {
  if (typeof stored === 'string' && stored.startsWith('d')) return Date.parse(stored.slice(1));
  const text = typeof stored === 'string' ? stored.slice(1) : (stored as string | null);
  return parseFsrsCard(text, moment).due.getTime();
}

/** Numbers the notes in the order they are met; a card without a note is a sibling of none. */
class SiblingNumbers {
  private readonly byNoteRow = new Map<number, number>();
  private readonly byMissingNote = new Map<string, number>();
  private count = 0;

  of(row: QueueRow): number {
    if (row.g !== null) return this.numberIn(this.byNoteRow, row.g);
    if (row.m !== null) return this.numberIn(this.byMissingNote, row.m);
    return this.count++;
  }

  get size(): number {
    return this.count;
  }

  private numberIn<K>(numbers: Map<K, number>, key: K): number {
    let number = numbers.get(key);
    if (number === undefined) {
      number = this.count++;
      numbers.set(key, number);
    }
    return number;
  }
}

/**
 * The deck's cards due now, earliest first; never-rated cards are due now and keep their creation order.
 * A stored state that is not JSON fails the whole load, as it fails the card's rating.
 */
export async function loadDueQueue(deckId: string): Promise<DueQueue> {
  const database = await getDatabase();
  const rows = await database.select<QueueRow>(QUEUE_ROWS, [deckId]);
  const moment = new Date();
  const now = moment.getTime();
  const due: number[] = [];
  const times = new Float64Array(rows.length);
  for (let start = 0; start < rows.length; start += SLICE) {
    await nextTask();
    for (let index = start; index < Math.min(rows.length, start + SLICE); index += 1) {
      times[index] = dueTime(rows[index].d, moment);
      if (times[index] <= now) due.push(index);
    }
  }
  await nextTask();
  // The sort is stable and the cards are in creation order, so equal due moments keep it.
  due.sort((a, b) => times[a] - times[b]);
  const siblings = new SiblingNumbers();
  const siblingKeys = Int32Array.from(due, (index) => siblings.of(rows[index]));
  return {
    moment,
    cards: due.map((index) => ({ rowid: Number(rows[index].k) })),
    siblingKeys,
    siblingKeyCount: siblings.size,
  };
}
