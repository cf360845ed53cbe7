import { beginCardImportRun, endCardImportRun, undoUnfinishedCardImports } from '../data/cardImportRuns';
import { notifyContentChanged } from '../data/dataEvents';
import { getDatabase, type DatabaseHandle, type DatabaseStatements } from '../data/database';
import { importedBasicNote, importedTypedRecallNote, insertImportedNotes, type ImportedNote } from '../notes/service';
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

// What the import writes: the areas and decks it makes and one note per record, all worked out before the
// first write so that they go to the database in a few statements.
interface PlannedImport {
  areas: { id: string; name: string; order: number; createdAt: string }[];
  decks: { id: string; name: string; description: string; createdAt: string; areaId: string | null; order: number }[];
  notes: ImportedNote[];
}

interface ImportState {
  deckIds: Map<string, string>;
  areaIds: Map<string, string>;
  nextAreaOrder: number;
  nextDeckOrders: Map<string, number>;
  planned: PlannedImport;
}

async function readImportState(database: DatabaseHandle): Promise<ImportState> {
  const decks = await database.select<DeckRow>('SELECT id, name, subject_area_id, sort_order FROM decks');
  const areas = await database.select<AreaRow>('SELECT id, name, sort_order FROM subject_areas');
  const nextDeckOrders = new Map<string, number>();
  for (const deck of decks) {
    const group = subjectAreaGroupKey(deck.subject_area_id ?? null);
    nextDeckOrders.set(group, Math.max(nextDeckOrders.get(group) ?? -Infinity, Number(deck.sort_order) + 1));
  }
  return {
    deckIds: new Map(decks.map((deck) => [nameMatchKey(deck.name), deck.id])),
    areaIds: new Map(areas.map((area) => [nameMatchKey(area.name), area.id])),
    nextAreaOrder: areas.length === 0 ? 0 : areas.reduce((next, area) => Math.max(next, Number(area.sort_order) + 1), -Infinity),
    nextDeckOrders,
    planned: { areas: [], decks: [], notes: [] },
  };
}

function planSubjectArea(state: ImportState, record: CardTransferRecord): string | null {
  const name = record.subjectArea?.trim() ?? '';
  if (name === '') return null;
  const existing = state.areaIds.get(nameMatchKey(name));
  if (existing !== undefined) return existing;

  const id = crypto.randomUUID();
  const order = record.subjectAreaOrder ?? state.nextAreaOrder;
  state.nextAreaOrder = Math.max(state.nextAreaOrder, order + 1);
  state.planned.areas.push({ id, name, order, createdAt: new Date().toISOString() });
  state.areaIds.set(nameMatchKey(name), id);
  return id;
}

// An existing deck is used as it is: the file's area, description and order apply to new decks only.
function planDeck(state: ImportState, record: CardTransferRecord): string {
  const existing = state.deckIds.get(nameMatchKey(record.deck));
  if (existing !== undefined) return existing;

  const areaId = planSubjectArea(state, record);
  const group = subjectAreaGroupKey(areaId);
  const groupNext = state.nextDeckOrders.get(group);
  const order = record.deckOrder ?? groupNext ?? 0;
  state.nextDeckOrders.set(group, Math.max(groupNext ?? order + 1, order + 1));
  const id = crypto.randomUUID();
  state.planned.decks.push({
    id,
    name: record.deck.trim(),
    description: record.deckDescription?.trim() ?? '',
    createdAt: new Date().toISOString(),
    areaId,
    order,
  });
  state.deckIds.set(nameMatchKey(record.deck), id);
  return id;
}

function planNote(deckId: string, record: CardTransferRecord): ImportedNote {
  if (record.type !== 'typed-recall') return importedBasicNote(deckId, { front: record.front, back: record.back });
  return importedTypedRecallNote(deckId, {
    prompt: record.front,
    expectedAnswer: record.back,
    acceptedAnswers: record.acceptedAnswers,
    caseSensitive: record.caseSensitive,
  });
}

function planImport(state: ImportState, records: readonly CardTransferRecord[]): PlannedImport {
  for (const record of records) state.planned.notes.push(planNote(planDeck(state, record), record));
  return state.planned;
}

async function writePlannedImport(statements: DatabaseStatements, planned: PlannedImport): Promise<void> {
  for (const area of planned.areas) {
    await statements.execute('INSERT INTO subject_areas (id, name, sort_order, created_at) VALUES ($1, $2, $3, $4)', [
      area.id,
      area.name,
      area.order,
      area.createdAt,
    ]);
  }
  for (const deck of planned.decks) {
    await statements.execute(
      'INSERT INTO decks (id, name, description, created_at, subject_area_id, sort_order) VALUES ($1, $2, $3, $4, $5, $6)',
      [deck.id, deck.name, deck.description, deck.createdAt, deck.areaId, deck.order],
    );
  }
  await insertImportedNotes(statements, planned.notes);
}

/** Creates missing areas and decks and one note per record, all in one transaction: a failure leaves none of it. */
export async function importCardRecords(records: readonly CardTransferRecord[]): Promise<CardImportResult> {
  const database = await getDatabase();
  const planned = planImport(await readImportState(database), records);
  // Recorded first, so that whatever an interrupted import leaves behind is undone at the next start.
  const runId = await beginCardImportRun(database);
  try {
    await database.transaction(async (statements) => {
      await writePlannedImport(statements, planned);
      await endCardImportRun(statements, runId);
    });
  } catch (error) {
    // Takes whatever the rollback could not, and the record; failing that, the next start does.
    await undoUnfinishedCardImports(database).catch((undoError: unknown) => {
      console.error(logLabel('Card import rollback failed:'), undoError);
    });
    throw error;
  }
  notifyContentChanged();
  return { importedCards: planned.notes.length, createdDecks: planned.decks.length };
}

export function runCardImport(document: CardImportDocument): Promise<CardImportResult> {
  if (document.issues.length > 0) return Promise.reject(new ImportExportError('invalid-rows'));
  if (document.records.length === 0) return Promise.reject(new ImportExportError('no-importable-cards'));
  return importCardRecords(document.records);
}
