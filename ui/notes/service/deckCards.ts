import { cardMediaFromRow, listDeckCardMedia, type CardMediaRow } from '../../data/cardMedia';
import { getBackgroundDatabase, getDatabase } from '../../data/database';
import { deckPartRange, deckPartStarts, deckParts } from '../../data/deckParts';
import { removeImageFiles } from '../../data/imageFiles';
import { cardTypeOrDefault, templateKeyOrDefault } from '../content/cardTypes';
import { parseNoteContent } from '../content/parseNoteContent';
import { groupCardMediaBySide, mediaOfCard } from './cardMediaBySide';
import type { DeckCard } from './deckCard';

// Short names keep the answer small: opening a large deck waits on its bytes more than on the statement.
interface DeckCardRow {
  i: string;
  f: string;
  b: string;
  t: string;
  n: string | null;
  k: string | null;
  y: string | null;
  j: string | null;
}

// The list draws and searches cloze and image-occlusion items by their note's content, which comes once,
// with the note's first card in the deck. The other notes' content is read after the list
// (loadDeckNoteContents). A card's note is found among its deck's notes in the deck's part of an index,
// which stays the same size in a larger collection; only a note kept in another deck, or a missing one,
// is looked up among all notes.
const LISTED_TYPES = "('cloze', 'image-occlusion')";
const LISTED_CONTENT = `n.type IN ${LISTED_TYPES}`;
const NOTE_TYPE = 'coalesce(h.type, (SELECT o.type FROM card_notes o WHERE o.id = c.note_id))';
const DECK_CARD_ROWS =
  `SELECT c.id AS i, c.front AS f, c.back AS b, c.created_at AS t, c.note_id AS n, c.template_key AS k, ${NOTE_TYPE} AS y, ` +
  `CASE WHEN ${NOTE_TYPE} IN ${LISTED_TYPES} ` +
  'AND c.rowid = (SELECT MIN(s.rowid) FROM cards s WHERE s.deck_id = c.deck_id AND s.note_id = c.note_id) ' +
  'THEN (SELECT n.content_json FROM card_notes n WHERE n.id = c.note_id) END AS j ' +
  'FROM cards c LEFT JOIN card_notes h ON h.deck_id = c.deck_id AND h.id = c.note_id WHERE c.deck_id = $1';
// Cards of one note share their creation time; the row id keeps them in the order they were written.
const DECK_CARD_ORDER = ' ORDER BY c.created_at ASC, c.rowid ASC';

// A large deck is read in parts of about this many cards side by side on the host's read-only
// connections, which see every committed change; a smaller one stays on the main connection.
const PART = 2_000;

async function selectDeckCardRows(deckId: string, partSize: number): Promise<DeckCardRow[]> {
  const database = await getDatabase();
  const starts = await deckPartStarts(database, deckId, partSize);
  const reader = starts.length > 0 ? await getBackgroundDatabase() : database;
  const parts = await Promise.all(
    deckParts(starts).map(({ from, before }) =>
      reader.select<DeckCardRow>(DECK_CARD_ROWS + deckPartRange(from, before) + DECK_CARD_ORDER, [
        deckId,
        from ?? null,
        before ?? null,
      ]),
    ),
  );
  return parts.flat();
}

function contentByNote(rows: ReadonlyArray<Pick<DeckCardRow, 'n' | 'j'>>): Map<string, string> {
  const contents = new Map<string, string>();
  for (const row of rows) {
    if (row.n !== null && row.j !== null) contents.set(row.n, row.j);
  }
  return contents;
}

/**
 * The deck's cards as the list needs them: the note content only of the types it is drawn by; the others
 * hold none until `withNoteContents` adds what `loadDeckNoteContents` read.
 */
export async function loadListedDeckCards(deckId: string, partSize = PART): Promise<DeckCard[]> {
  const [rows, media] = await Promise.all([selectDeckCardRows(deckId, partSize), listDeckCardMedia(deckId)]);
  const mediaByCard = groupCardMediaBySide(media);
  const contents = contentByNote(rows);
  return rows.map((row) => {
    const { front, back } = mediaOfCard(mediaByCard, row.i);
    return {
      id: row.i,
      deckId,
      noteId: row.n ?? null,
      type: cardTypeOrDefault(row.y),
      templateKey: templateKeyOrDefault(row.k),
      noteContent: parseNoteContent(row.n === null ? null : contents.get(row.n)),
      front: row.f,
      back: row.b,
      createdAt: row.t,
      frontMedia: front,
      backMedia: back,
    };
  });
}

const DECK_NOTE_CONTENTS =
  `SELECT n.id AS n, n.content_json AS j FROM card_notes n WHERE NOT (${LISTED_CONTENT}) ` +
  'AND n.id IN (SELECT note_id FROM cards WHERE deck_id = $1)';

/** The content of the deck's notes that `loadListedDeckCards` leaves out, by note id, as stored. */
export async function loadDeckNoteContents(deckId: string): Promise<Map<string, string>> {
  const reader = await getBackgroundDatabase();
  return contentByNote(await reader.select<Pick<DeckCardRow, 'n' | 'j'>>(DECK_NOTE_CONTENTS, [deckId]));
}

/** The cards `withNoteContents` made, by the card and content they came from. */
export type NoteContentCards = WeakMap<DeckCard, { content: string; card: DeckCard }>;

/**
 * The cards with the content read for their notes; a card of a note not read keeps its own. With `made`, a
 * card and content met before give the card made then, so a change to a few cards parses only theirs.
 */
export function withNoteContents(
  cards: DeckCard[],
  contents: ReadonlyMap<string, string> | undefined,
  made?: NoteContentCards,
): DeckCard[] {
  if (contents === undefined || contents.size === 0) return cards;
  return cards.map((card) => {
    const content = card.noteId === null ? undefined : contents.get(card.noteId);
    if (content === undefined) return card;
    const known = made?.get(card);
    if (known?.content === content) return known.card;
    const shown = { ...card, noteContent: parseNoteContent(content) };
    made?.set(card, { content, card: shown });
    return shown;
  });
}

// One note's cards in the deck, each with the note's content: what a save changed, read instead of the deck.
const NOTE_CARD_ROWS =
  `SELECT c.id AS i, c.front AS f, c.back AS b, c.created_at AS t, c.note_id AS n, c.template_key AS k, ${NOTE_TYPE} AS y, ` +
  '(SELECT n.content_json FROM card_notes n WHERE n.id = c.note_id) AS j ' +
  'FROM cards c LEFT JOIN card_notes h ON h.deck_id = c.deck_id AND h.id = c.note_id ' +
  'WHERE c.deck_id = $1 AND (c.note_id = $2 OR c.id = $3)' +
  DECK_CARD_ORDER;

const CARDS_MEDIA =
  'SELECT id, card_id, side, relative_path, mime_type, original_name, sort_order FROM card_media ' +
  'WHERE card_id IN (SELECT value FROM json_each($1)) ORDER BY card_id, side, sort_order';

/**
 * The deck's cards of the note (or, for a card without a note, that card) as `loadDeckCards` reads them,
 * in the deck's order. Read on a read-only connection, which sees every committed change.
 */
export async function loadNoteDeckCards(deckId: string, noteId: string | null, cardId: string): Promise<DeckCard[]> {
  const reader = await getBackgroundDatabase();
  const rows = await reader.select<DeckCardRow>(NOTE_CARD_ROWS, [deckId, noteId, cardId]);
  const media =
    rows.length === 0 ? [] : await reader.select<CardMediaRow>(CARDS_MEDIA, [JSON.stringify(rows.map((row) => row.i))]);
  const mediaByCard = groupCardMediaBySide(media.map(cardMediaFromRow));
  return rows.map((row) => {
    const { front, back } = mediaOfCard(mediaByCard, row.i);
    return {
      id: row.i,
      deckId,
      noteId: row.n ?? null,
      type: cardTypeOrDefault(row.y),
      templateKey: templateKeyOrDefault(row.k),
      noteContent: parseNoteContent(row.j),
      front: row.f,
      back: row.b,
      createdAt: row.t,
      frontMedia: front,
      backMedia: back,
    };
  });
}

/** The deck's cards with all their note content. */
export async function loadDeckCards(deckId: string, partSize = PART): Promise<DeckCard[]> {
  const [cards, contents] = await Promise.all([loadListedDeckCards(deckId, partSize), loadDeckNoteContents(deckId)]);
  return withNoteContents(cards, contents);
}

interface CardNoteCountRow {
  note_id: string | null;
  note_card_count: unknown;
}

/**
 * Deletes one card, and its note with the note's images when it was the note's last card, in one transaction.
 * Files go only after the rows that name them are gone.
 */
export async function deleteCard(cardId: string): Promise<void> {
  const database = await getDatabase();
  const paths = await database.transaction(async (statements) => {
    const cardPaths = await statements.select<{ relative_path: string }>(
      'SELECT relative_path FROM card_media WHERE card_id = $1',
      [cardId],
    );
    const [card] = await statements.select<CardNoteCountRow>(
      'SELECT note_id, (SELECT COUNT(*) FROM cards AS sibling WHERE sibling.note_id = cards.note_id) AS note_card_count ' +
        'FROM cards WHERE id = $1 LIMIT 1',
      [cardId],
    );
    const noteId = card?.note_id ?? null;
    const lastOfNote = noteId !== null && Number(card?.note_card_count) <= 1;
    const notePaths = lastOfNote
      ? await statements.select<{ relative_path: string }>('SELECT relative_path FROM note_media WHERE note_id = $1', [noteId])
      : [];
    await statements.execute('DELETE FROM cards WHERE id = $1', [cardId]);
    if (lastOfNote) await statements.execute('DELETE FROM card_notes WHERE id = $1', [noteId]);
    return [...cardPaths, ...notePaths].map((row) => row.relative_path);
  });
  await removeImageFiles(paths);
}
