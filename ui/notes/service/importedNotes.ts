import type { DatabaseStatements } from '../../data/database';
import type { BasicContent } from '../content/basic';
import type { TypedRecallContent } from '../content/typedRecall';
import { basicCard, typedRecallCard, type SingleCard } from './singleCardNotes';
import { newId, nowIso } from './noteCommands';

/** One new single-card note with its card, as `create_single_card_note` would store it. */
export interface ImportedNote {
  noteId: string;
  cardId: string;
  deckId: string;
  type: string;
  contentJson: string;
  front: string;
  back: string;
  createdAt: string;
}

function importedNote<Content>(deckId: string, card: SingleCard<Content>): ImportedNote {
  return {
    noteId: newId(),
    cardId: newId(),
    deckId,
    type: card.type,
    contentJson: JSON.stringify(card.content),
    front: card.front,
    back: card.back,
    createdAt: nowIso(),
  };
}

export function importedBasicNote(deckId: string, content: BasicContent): ImportedNote {
  return importedNote(deckId, basicCard(content.front, content.back));
}

export function importedTypedRecallNote(deckId: string, content: TypedRecallContent): ImportedNote {
  return importedNote(deckId, typedRecallCard(content));
}

// The characters the host's note commands trim from a card's sides (Unicode white space); JavaScript's trim
// leaves U+0085 and takes U+FEFF, so the sides are trimmed once more the host's way.
const HOST_WHITE_SPACE = String.fromCodePoint(
  ...[0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x20, 0x85, 0xa0, 0x1680],
  ...Array.from({ length: 11 }, (_, index) => 0x2000 + index),
  ...[0x2028, 0x2029, 0x202f, 0x205f, 0x3000],
);

// Rows per statement: each statement carries its rows as one JSON array, a few hundred kilobytes.
const ROWS_PER_STATEMENT = 2000;

const INSERT_NOTES = `INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at)
  SELECT json_extract(value, '$.noteId'), json_extract(value, '$.deckId'), json_extract(value, '$.type'),
    json_extract(value, '$.contentJson'), json_extract(value, '$.createdAt'), json_extract(value, '$.createdAt')
  FROM json_each($1) ORDER BY key`;

const INSERT_CARDS = `INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key)
  SELECT json_extract(value, '$.cardId'), json_extract(value, '$.deckId'), trim(json_extract(value, '$.front'), $2),
    trim(json_extract(value, '$.back'), $2), json_extract(value, '$.createdAt'), json_extract(value, '$.noteId'),
    json_extract(value, '$.type')
  FROM json_each($1) ORDER BY key`;

/**
 * Writes many new notes inside the caller's transaction, a few statements for all of them instead of one
 * command and commit each: a large import then costs what its own rows cost, whatever the collection holds.
 */
export async function insertImportedNotes(statements: DatabaseStatements, notes: readonly ImportedNote[]): Promise<void> {
  for (let start = 0; start < notes.length; start += ROWS_PER_STATEMENT) {
    await statements.execute(INSERT_NOTES, [JSON.stringify(notes.slice(start, start + ROWS_PER_STATEMENT))]);
  }
  for (let start = 0; start < notes.length; start += ROWS_PER_STATEMENT) {
    const chunk = JSON.stringify(notes.slice(start, start + ROWS_PER_STATEMENT));
    await statements.execute(INSERT_CARDS, [chunk, HOST_WHITE_SPACE]);
  }
}
