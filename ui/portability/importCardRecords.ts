import { beginCardImportRun, endCardImportRun, undoUnfinishedCardImports } from '../data/cardImportRuns';
import { notifyContentChanged } from '../data/dataEvents';
import { getDatabasePath } from '../data/dataLocations';
import { getDatabase, type DatabaseHandle } from '../data/database';
import { createBasicNote, createTypedRecallNote } from '../notes/service';
import { logLabel } from '../platform';
import type { CardImportDocument, CardImportResult, CardTransferRecord } from './cardTransfer';
import { ImportExportError } from './importExportError';

const UNGROUPED = '__ungrouped__';

interface DeckRow {
  id: string;
  name: string;
  subject_area_id: string | null;
  sort_order: unknown;
}

interface AreaRow {
  id: string;
  name: string;
  sort_order: unknown;
}

export function nameMatchKey(name: string): string {
  return name.trim().toLocaleLowerCase();
}

export function subjectAreaGroupKey(areaId: string | null): string {
  return areaId ?? UNGROUPED;
}

// What the import has written so far, so that a failure can take it back again.
interface CreatedRows {
  cards: { cardId: string; noteId: string }[];
  decks: string[];
  areas: string[];
}

interface ImportState {
  database: DatabaseHandle;
  // Resolved once: the import dialog is modal, so the data cannot move while it runs.
  databasePath: string;
  deckIds: Map<string, string>;
  areaIds: Map<string, string>;
  nextAreaOrder: number;
  nextDeckOrders: Map<string, number>;
  created: CreatedRows;
}

async function readImportState(database: DatabaseHandle, databasePath: string): Promise<ImportState> {
  const decks = await database.select<DeckRow>('SELECT id, name, subject_area_id, sort_order FROM decks');
  const areas = await database.select<AreaRow>('SELECT id, name, sort_order FROM subject_areas');
  const nextDeckOrders = new Map<string, number>();
  for (const deck of decks) {
    const group = subjectAreaGroupKey(deck.subject_area_id ?? null);
    nextDeckOrders.set(group, Math.max(nextDeckOrders.get(group) ?? -Infinity, Number(deck.sort_order) + 1));
  }
  return {
    database,
    databasePath,
    deckIds: new Map(decks.map((deck) => [nameMatchKey(deck.name), deck.id])),
    areaIds: new Map(areas.map((area) => [nameMatchKey(area.name), area.id])),
    nextAreaOrder: areas.length === 0 ? 0 : areas.reduce((next, area) => Math.max(next, Number(area.sort_order) + 1), -Infinity),
    nextDeckOrders,
    created: { cards: [], decks: [], areas: [] },
  };
}

async function ensureSubjectArea(state: ImportState, record: CardTransferRecord): Promise<string | null> {
  const name = record.subjectArea?.trim() ?? '';
  if (name === '') return null;
  const existing = state.areaIds.get(nameMatchKey(name));
  if (existing !== undefined) return existing;

  const id = crypto.randomUUID();
  const order = record.subjectAreaOrder ?? state.nextAreaOrder;
  state.nextAreaOrder = Math.max(state.nextAreaOrder, order + 1);
  await state.database.execute('INSERT INTO subject_areas (id, name, sort_order, created_at) VALUES ($1, $2, $3, $4)', [
    id,
    name,
    order,
    new Date().toISOString(),
  ]);
  state.areaIds.set(nameMatchKey(name), id);
  state.created.areas.push(id);
  return id;
}

// An existing deck is used as it is: the file's area, description and order apply to new decks only.
async function ensureDeck(state: ImportState, record: CardTransferRecord): Promise<string> {
  const existing = state.deckIds.get(nameMatchKey(record.deck));
  if (existing !== undefined) return existing;

  const areaId = await ensureSubjectArea(state, record);
  const group = subjectAreaGroupKey(areaId);
  const groupNext = state.nextDeckOrders.get(group);
  const order = record.deckOrder ?? groupNext ?? 0;
  state.nextDeckOrders.set(group, Math.max(groupNext ?? order + 1, order + 1));
  const id = crypto.randomUUID();
  await state.database.execute(
    'INSERT INTO decks (id, name, description, created_at, subject_area_id, sort_order) VALUES ($1, $2, $3, $4, $5, $6)',
    [id, record.deck.trim(), record.deckDescription?.trim() ?? '', new Date().toISOString(), areaId, order],
  );
  state.deckIds.set(nameMatchKey(record.deck), id);
  state.created.decks.push(id);
  return id;
}

async function createCard(state: ImportState, deckId: string, record: CardTransferRecord): Promise<void> {
  const created =
    record.type === 'typed-recall'
      ? await createTypedRecallNote(
          deckId,
          {
            prompt: record.front,
            expectedAnswer: record.back,
            acceptedAnswers: record.acceptedAnswers,
            caseSensitive: record.caseSensitive,
          },
          state.databasePath,
        )
      : await createBasicNote(deckId, record.front, record.back, state.databasePath);
  for (const card of created.records) state.created.cards.push({ cardId: card.id, noteId: card.noteId });
}

// Each step on its own: a failed step is logged and the rest still runs.
async function undoCreatedRows(database: DatabaseHandle, created: CreatedRows): Promise<void> {
  for (const card of [...created.cards].reverse()) {
    try {
      await database.execute('DELETE FROM cards WHERE id = $1', [card.cardId]);
      await database.execute('DELETE FROM card_notes WHERE id = $1', [card.noteId]);
    } catch (error) {
      console.error(logLabel('Card import rollback failed:'), error);
    }
  }
  for (const deckId of [...created.decks].reverse()) {
    try {
      await database.execute('DELETE FROM decks WHERE id = $1', [deckId]);
    } catch (error) {
      console.error(logLabel('Deck import rollback failed:'), error);
    }
  }
  for (const areaId of [...created.areas].reverse()) {
    try {
      await database.execute('DELETE FROM subject_areas WHERE id = $1', [areaId]);
    } catch (error) {
      console.error(logLabel('Subject-area import rollback failed:'), error);
    }
  }
}

// Note commands of one import in flight at once: their round trips to the host overlap.
const NOTE_COMMANDS_IN_FLIGHT = 4;

// A step's first part has run; `rest` is its part that may overlap with later steps.
interface StartedStep {
  rest: Promise<void>;
}

// Runs the steps in order, each step's first part only after the earlier steps' first parts, with
// at most `limit` rests unfinished. After a failure no further step starts; the started ones are
// awaited, and the failure of the earliest step is thrown.
async function runOverlapping(count: number, limit: number, step: (index: number) => Promise<StartedStep>): Promise<void> {
  const running = new Set<Promise<void>>();
  let failure: { index: number; error: unknown } | null = null;
  const fail = (index: number, error: unknown) => {
    if (failure === null || index < failure.index) failure = { index, error };
  };
  for (let index = 0; index < count && failure === null; index += 1) {
    let started: StartedStep;
    try {
      started = await step(index);
    } catch (error) {
      fail(index, error);
      break;
    }
    const tracked: Promise<void> = started.rest
      .catch((error: unknown) => fail(index, error))
      .finally(() => running.delete(tracked));
    running.add(tracked);
    if (running.size >= limit) await Promise.race(running);
  }
  await Promise.all(running);
  if (failure !== null) throw (failure as { error: unknown }).error;
}

/** Creates missing areas and decks and one note per record; a failure removes all of it again. */
export async function importCardRecords(records: readonly CardTransferRecord[]): Promise<CardImportResult> {
  const database = await getDatabase();
  const state = await readImportState(database, await getDatabasePath());
  // Recorded first, so that a crash at any later moment is undone at the next start.
  const runId = await beginCardImportRun(database);
  try {
    await runOverlapping(records.length, NOTE_COMMANDS_IN_FLIGHT, async (index) => {
      const record = records[index];
      const deckId = await ensureDeck(state, record);
      return { rest: createCard(state, deckId, record) };
    });
    await endCardImportRun(database, runId);
    notifyContentChanged();
  } catch (error) {
    await undoCreatedRows(database, state.created);
    // Takes whatever the steps above could not, and the record; failing that, the next start does.
    await undoUnfinishedCardImports(database).catch((undoError: unknown) => {
      console.error(logLabel('Card import rollback failed:'), undoError);
    });
    throw error;
  }
  return { importedCards: state.created.cards.length, createdDecks: state.created.decks.length };
}

export function runCardImport(document: CardImportDocument): Promise<CardImportResult> {
  if (document.issues.length > 0) return Promise.reject(new ImportExportError('invalid-rows'));
  if (document.records.length === 0) return Promise.reject(new ImportExportError('no-importable-cards'));
  return importCardRecords(document.records);
}
