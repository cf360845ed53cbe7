import { getDatabase, type DatabaseStatements, type SqlValue } from '../../data/database';
import { notifyContentChanged } from '../../data/dataEvents';
import { removeImageFiles } from '../../data/imageFiles';
import { deleteDeckCards } from './deckCardDeletion';
import { imagePathsOfDeck, pathsNoLongerNamed } from './deckImageCleanup';
import { caseById, idList } from './sortOrderStatements';

export interface Deck {
  id: string;
  name: string;
  description: string;
  cardCount: number;
  createdAt: string;
  /** null: the deck is ungrouped. */
  subjectAreaId: string | null;
  sortOrder: number;
  coverPath: string | null;
  coverMimeType: string | null;
  coverOriginalName: string | null;
}

export interface DeckInput {
  name: string;
  description: string;
  /** On an update, a missing value keeps the deck's current area. */
  subjectAreaId?: string | null;
}

interface DeckRow {
  id: string;
  name: string;
  description: string;
  created_at: string;
  subject_area_id: string | null;
  sort_order: unknown;
  cover_path: string | null;
  cover_mime_type: string | null;
  cover_original_name: string | null;
  card_count: unknown;
}

export const DECK_NOT_FOUND = 'Das Deck wurde nicht gefunden.';
const EMPTY_DECK_NAME = 'Der Deckname darf nicht leer sein.';

const DECK_COLUMNS =
  'decks.id, decks.name, decks.description, decks.created_at, decks.subject_area_id, decks.sort_order, ' +
  'decks.cover_path, decks.cover_mime_type, decks.cover_original_name';

const SELECT_DECKS = `SELECT ${DECK_COLUMNS}, COUNT(cards.id) AS card_count FROM decks LEFT JOIN cards ON cards.deck_id = decks.id`;

function toDeck(row: DeckRow): Deck {
  return {
    id: row.id,
    name: row.name,
    description: row.description,
    cardCount: Number(row.card_count),
    createdAt: row.created_at,
    subjectAreaId: row.subject_area_id ?? null,
    sortOrder: Number(row.sort_order),
    coverPath: row.cover_path ?? null,
    coverMimeType: row.cover_mime_type ?? null,
    coverOriginalName: row.cover_original_name ?? null,
  };
}

// An empty id would match neither the ungrouped group nor any area, and the deck would vanish from the library.
function areaIdOrNull(id: string | null | undefined): string | null {
  return id === undefined || id === null || id === '' ? null : id;
}

function trimmedDeckName(name: string): string {
  const trimmed = name.trim();
  if (trimmed === '') throw new Error(EMPTY_DECK_NAME);
  return trimmed;
}

/** Within a group: lower sort order first, the newer deck first on a tie. */
export function compareDecks(a: Deck, b: Deck): number {
  if (a.sortOrder !== b.sortOrder) return a.sortOrder - b.sortOrder;
  return a.createdAt === b.createdAt ? 0 : a.createdAt < b.createdAt ? 1 : -1;
}

export function sortDecks(decks: readonly Deck[]): Deck[] {
  return [...decks].sort(compareDecks);
}

export async function listDecks(): Promise<Deck[]> {
  const database = await getDatabase();
  const rows = await database.select<DeckRow>(
    `${SELECT_DECKS} GROUP BY ${DECK_COLUMNS} ORDER BY decks.sort_order ASC, decks.created_at DESC`,
  );
  return rows.map(toDeck);
}

export async function getDeck(deckId: string): Promise<Deck> {
  const database = await getDatabase();
  const [row] = await database.select<DeckRow>(`${SELECT_DECKS} WHERE decks.id = $1 GROUP BY ${DECK_COLUMNS}`, [deckId]);
  if (!row) throw new Error(DECK_NOT_FOUND);
  return toDeck(row);
}

export async function nextDeckSortOrder(subjectAreaId: string | null): Promise<number> {
  const database = await getDatabase();
  const areaId = areaIdOrNull(subjectAreaId);
  const rows =
    areaId === null
      ? await database.select<{ next_order: unknown }>(
          'SELECT COALESCE(MAX(sort_order), -1) + 1 AS next_order FROM decks WHERE subject_area_id IS NULL',
        )
      : await database.select<{ next_order: unknown }>(
          'SELECT COALESCE(MAX(sort_order), -1) + 1 AS next_order FROM decks WHERE subject_area_id = $1',
          [areaId],
        );
  return Number(rows[0]?.next_order ?? 0);
}

export async function createDeck(input: DeckInput): Promise<Deck> {
  const name = trimmedDeckName(input.name);
  const description = input.description.trim();
  const subjectAreaId = areaIdOrNull(input.subjectAreaId);
  const sortOrder = await nextDeckSortOrder(subjectAreaId);
  const deck: Deck = {
    id: crypto.randomUUID(),
    name,
    description,
    cardCount: 0,
    createdAt: new Date().toISOString(),
    subjectAreaId,
    sortOrder,
    coverPath: null,
    coverMimeType: null,
    coverOriginalName: null,
  };
  const database = await getDatabase();
  await database.execute(
    'INSERT INTO decks (id, name, description, created_at, subject_area_id, sort_order) VALUES ($1, $2, $3, $4, $5, $6)',
    [deck.id, deck.name, deck.description, deck.createdAt, deck.subjectAreaId, deck.sortOrder],
  );
  return deck;
}

/** A deck moved to another area goes to the end of it; the old area keeps its gap. */
export async function updateDeck(deckId: string, input: DeckInput): Promise<void> {
  const name = trimmedDeckName(input.name);
  const database = await getDatabase();
  const [current] = await database.select<{ subject_area_id: string | null; sort_order: unknown }>(
    'SELECT subject_area_id, sort_order FROM decks WHERE id = $1',
    [deckId],
  );
  if (!current) throw new Error(DECK_NOT_FOUND);
  const currentAreaId = current.subject_area_id ?? null;
  const subjectAreaId = input.subjectAreaId === undefined ? currentAreaId : areaIdOrNull(input.subjectAreaId);
  const sortOrder = subjectAreaId === currentAreaId ? Number(current.sort_order) : await nextDeckSortOrder(subjectAreaId);
  await database.execute('UPDATE decks SET name = $1, description = $2, subject_area_id = $3, sort_order = $4 WHERE id = $5', [
    name,
    input.description.trim(),
    subjectAreaId,
    sortOrder,
    deckId,
  ]);
}

/** Stores the area and position of every given deck in one statement. */
export async function saveDeckOrder(decks: readonly Deck[]): Promise<void> {
  if (decks.length === 0) return;
  const values: SqlValue[] = [
    ...decks.flatMap((deck) => [deck.id, deck.subjectAreaId]),
    ...decks.flatMap((deck) => [deck.id, deck.sortOrder]),
    ...decks.map((deck) => deck.id),
  ];
  const database = await getDatabase();
  await database.execute(
    `UPDATE decks SET subject_area_id = ${caseById('subject_area_id', decks.length)}, ` +
      `sort_order = ${caseById('sort_order', decks.length)} WHERE id IN (${idList(decks.length)})`,
    values,
  );
}

/**
 * Deletes the deck with everything the schema cascades to and an area it leaves empty, in one transaction;
 * then its cover and the image files no remaining row names.
 */
export async function deleteDeck(deckId: string): Promise<void> {
  const database = await getDatabase();
  const filePaths = await database.transaction(async (statements) =>
    pathsNoLongerNamed(statements, await deleteDeckRows(statements, deckId)),
  );
  await removeFilesOfDeletedRows(filePaths);
}

/** Deletes the area with all of its decks in one transaction, then the files no remaining row names. */
export async function deleteSubjectAreaWithDecks(areaId: string): Promise<void> {
  const database = await getDatabase();
  const filePaths = await database.transaction(async (statements) => {
    const decks = await statements.select<{ id: string }>('SELECT id FROM decks WHERE subject_area_id = $1', [areaId]);
    const paths: string[] = [];
    for (const deck of decks) paths.push(...(await deleteDeckRows(statements, deck.id)));
    await statements.execute('DELETE FROM subject_areas WHERE id = $1', [areaId]);
    return pathsNoLongerNamed(statements, paths);
  });
  await removeFilesOfDeletedRows(filePaths);
}

// The deck's rows and an area it leaves empty; gives the files its rows named.
async function deleteDeckRows(statements: DatabaseStatements, deckId: string): Promise<string[]> {
  const [deck] = await statements.select<{ cover_path: string | null; subject_area_id: string | null }>(
    'SELECT cover_path, subject_area_id FROM decks WHERE id = $1',
    [deckId],
  );
  const imagePaths = await imagePathsOfDeck(statements, deckId);
  await deleteDeckCards(statements, deckId);
  await statements.execute('DELETE FROM decks WHERE id = $1', [deckId]);
  const areaId = deck?.subject_area_id ?? null;
  if (areaId !== null) {
    await statements.execute(
      'DELETE FROM subject_areas WHERE id = $1 AND NOT EXISTS (SELECT 1 FROM decks WHERE subject_area_id = $1)',
      [areaId],
    );
  }
  return deck?.cover_path ? [deck.cover_path, ...imagePaths] : imagePaths;
}

// Only once the rows are gone: a file is never missing for a row that still names it.
async function removeFilesOfDeletedRows(paths: readonly string[]): Promise<void> {
  await removeImageFiles(paths);
  notifyContentChanged();
}
