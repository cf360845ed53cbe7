import { getBackgroundDatabase, getDatabase } from '../data/database';
import { deckPartRange, deckPartStarts, deckParts } from '../data/deckParts';
import { cardTypeOrDefault, templateKeyOrDefault } from '../notes/content/cardTypes';
import { parseNoteContent } from '../notes/content/parseNoteContent';
import type { StudyCardRow, StudyNoteInfo } from './buildDueStudyCards';
import { type PartColumns, SiblingNumbers, mergeDueParts, readPart } from './dueQueueParts';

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
// (where SQLite's JSON check stops reading).
const CERTAIN_STATE =
  `c.fsrs_state GLOB '{"due":"${digits(4)}-${digits(2)}-${digits(2)}T${digits(2)}:${digits(2)}:${digits(2)}.${digits(3)}Z"*' ` +
  "AND instr(c.fsrs_state, '\\') = 0 AND instr(c.fsrs_state, char(0)) = 0 " +
  `AND c.fsrs_state NOT GLOB '{"due":"*"due"*' AND json_valid(c.fsrs_state)`;
// A due of such a state that names a real moment of the calendar: month, day of that month, hour, minute and
// second all in range, so SQLite and the page read the same milliseconds from it. February 29 is left to the page.
const MONTH = 'substr(c.fsrs_state, 14, 2)';
const DAY = 'substr(c.fsrs_state, 17, 2)';
const REAL_MOMENT =
  `${MONTH} BETWEEN '01' AND '12' AND substr(c.fsrs_state, 20, 2) < '24' AND substr(c.fsrs_state, 23, 1) < '6' ` +
  `AND substr(c.fsrs_state, 26, 1) < '6' AND (${DAY} BETWEEN '01' AND '28' OR (${DAY} IN ('29', '30') AND ${MONTH} <> '02') ` +
  `OR (${DAY} = '31' AND ${MONTH} IN ('01', '03', '05', '07', '08', '10', '12')))`;
const DUE_MILLISECONDS = 'unixepoch(substr(c.fsrs_state, 9, 19)) * 1000 + substr(c.fsrs_state, 29, 3)';
// The due in milliseconds where SQLite reads it as the page would; null for a never-rated card; else text the page
// reads itself: "d" and a due, "s" and the whole state, "x" and the bytes of a stored value that is not text.
// Any state but a certain one is parsed at once, so an unreadable one fails the load.
const STORED_DUE =
  "CASE WHEN typeof(c.fsrs_state) = 'blob' THEN 'x' || hex(c.fsrs_state) WHEN c.fsrs_state IS NULL OR c.fsrs_state = '' THEN NULL " +
  `WHEN ${CERTAIN_STATE} THEN CASE WHEN ${REAL_MOMENT} THEN ${DUE_MILLISECONDS} ELSE 'd' || substr(c.fsrs_state, 9, 24) END ` +
  "ELSE 's' || c.fsrs_state END";
// Cards of one note share the note's row id; a note id without its row is sent as it is, and a card without a
// note (or with a note id that is not text) shares it with none.
const SIBLING = "CASE WHEN c.note_id <> '' THEN coalesce(n.rowid, CASE WHEN typeof(c.note_id) = 'text' THEN c.note_id END) END";
// A part comes as one row of three JSON arrays, one entry per card in creation order: far less to send and
// read than a row per card. SQLite feeds the aggregates in the order of the ordered subquery.
const PART_COLUMNS =
  'SELECT json_group_array(k) AS k, json_group_array(g) AS g, json_group_array(t) AS t FROM (' +
  `SELECT c.rowid AS k, ${SIBLING} AS g, ${STORED_DUE} AS t FROM cards c LEFT JOIN card_notes n ON n.id = c.note_id WHERE c.deck_id = $1`;
const PART_ORDER = ' ORDER BY c.created_at ASC, c.rowid ASC)';

// The deck is read in parts of about this many cards, split between creation times and all asked for at
// once, so the page reads one part while the host prepares the next.
const PART = 10_000;
function partQuery(from: string | undefined, before: string | undefined): string {
  return PART_COLUMNS + deckPartRange(from, before) + PART_ORDER;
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
        .select<PartColumns>(partQuery(from, before), [deckId, from ?? null, before ?? null])
        .then(([columns]) => readPart(columns, siblings)),
    ),
  );
  const moment = new Date();
  const due = await mergeDueParts(parts, moment.getTime());
  return { moment, rowids: due.rowids, siblingKeys: due.keys, siblingKeyCount: siblings.size };
}
