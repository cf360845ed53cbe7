import { getBackgroundDatabase, getDatabase } from '../data/database';
import { deckPartRange, deckPartStarts, deckParts } from '../data/deckParts';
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
  /** The row ids of the due cards. */
  rowids: number[];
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
  `${STORED_DUE} AS d FROM cards c LEFT JOIN card_notes n ON n.id = c.note_id WHERE c.deck_id = $1`;
const QUEUE_ORDER = ' ORDER BY c.created_at ASC, c.rowid ASC';

// The deck is read in parts of about this many cards, split between creation times and all asked for at
// once, so the page reads one part while the host prepares the next.
const PART = 10_000;
function partQuery(from: string | undefined, before: string | undefined): string {
  return QUEUE_ROWS + deckPartRange(from, before) + QUEUE_ORDER;
}

// Each pass over a whole deck of many thousands of cards runs in a task of its own, so that the page
// can draw and take input between them; a smaller deck is not held up.
const PASS_IN_OWN_TASK = 10_000;

function nextTask(cards: number): Promise<void> {
  return cards > PASS_IN_OWN_TASK ? new Promise((resolve) => setTimeout(resolve, 0)) : Promise.resolve();
}

// Marks a never-rated card, due at the loading moment, which is taken once every part is read.
const NEVER_RATED = Infinity;

function storedDueTime(stored: unknown): number {
  if (stored === null) return NEVER_RATED;
  if (typeof stored === 'string' && stored.startsWith('d')) return Date.parse(stored.slice(1));
  const text = typeof stored === 'string' ? stored.slice(1) : (stored as string);
  // The moment only matters for an empty state, which is sent as null.
  return parseFsrsCard(text, new Date()).due.getTime();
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

/** One part of the deck in creation order, with its possibly due cards sorted by due moment. */
interface QueuePart {
  rowids: number[];
  times: number[];
  keys: number[];
  byDue: number[];
}

function dueOrder(times: readonly number[]): (a: number, b: number) => number {
  return (a, b) => times[a] - times[b] || a - b;
}

function readPart(rows: readonly QueueRow[], siblings: SiblingNumbers): QueuePart {
  const part: QueuePart = { rowids: [], times: [], keys: [], byDue: [] };
  for (const row of rows) {
    const time = storedDueTime(row.d);
    // A due moment that is not a date is never due.
    if (!Number.isNaN(time)) part.byDue.push(part.rowids.length);
    part.rowids.push(Number(row.k));
    part.times.push(time);
    part.keys.push(siblings.of(row));
  }
  part.byDue.sort(dueOrder(part.times));
  return part;
}

/**
 * The deck's cards due now, earliest first; never-rated cards are due now and keep their creation order.
 * A stored state that is not JSON fails the whole load, as it fails the card's rating.
 */
export async function loadDueQueue(deckId: string, partSize = PART): Promise<DueQueue> {
  const database = await getDatabase();
  const starts = await deckPartStarts(database, deckId, partSize);
  // Several parts are read side by side on the host's read-only connections, which see every committed
  // rating; a deck of one part stays on the main connection.
  const reader = starts.length > 0 ? await getBackgroundDatabase() : database;
  const siblings = new SiblingNumbers();
  // Each part is read as it arrives, whatever order the host answers them in.
  const parts = await Promise.all(
    deckParts(starts).map(({ from, before }) =>
      reader
        .select<QueueRow>(partQuery(from, before), [deckId, from ?? null, before ?? null])
        .then((rows) => readPart(rows, siblings)),
    ),
  );
  const moment = new Date();
  const now = moment.getTime();
  const times: number[] = [];
  const order: number[] = [];
  for (const part of parts) {
    const offset = times.length;
    for (const time of part.times) times.push(time === NEVER_RATED ? now : time);
    for (const index of part.byDue) order.push(offset + index);
  }
  await nextTask(times.length);
  // The sorted parts merge quickly; ties keep the creation order.
  const due = order.filter((index) => times[index] <= now).sort(dueOrder(times));
  await nextTask(times.length);
  const rowids = parts.flatMap((part) => part.rowids);
  const keys = parts.flatMap((part) => part.keys);
  const queue: DueQueue = { moment, rowids: [], siblingKeys: new Int32Array(due.length), siblingKeyCount: siblings.size };
  for (let position = 0; position < due.length; position += 1) {
    queue.rowids.push(rowids[due[position]]);
    queue.siblingKeys[position] = keys[due[position]];
  }
  await nextTask(times.length);
  return queue;
}
