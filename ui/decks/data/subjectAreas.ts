import { getDatabase } from '../../data/database';
import { saveSortOrders } from './sortOrderStatements';

export interface SubjectArea {
  id: string;
  name: string;
  sortOrder: number;
  createdAt: string;
}

interface SubjectAreaRow {
  id: string;
  name: string;
  sort_order: unknown;
  created_at: string;
}

const EMPTY_AREA_NAME = 'Subject area name must not be empty.';

function toSubjectArea(row: SubjectAreaRow): SubjectArea {
  return { id: row.id, name: row.name, sortOrder: Number(row.sort_order), createdAt: row.created_at };
}

function trimmedAreaName(name: string): string {
  const trimmed = name.trim();
  if (trimmed === '') throw new Error(EMPTY_AREA_NAME);
  return trimmed;
}

export async function listSubjectAreas(): Promise<SubjectArea[]> {
  const database = await getDatabase();
  const rows = await database.select<SubjectAreaRow>(
    'SELECT id, name, sort_order, created_at FROM subject_areas ORDER BY sort_order ASC, created_at ASC',
  );
  return rows.map(toSubjectArea);
}

export async function createSubjectArea(name: string): Promise<SubjectArea> {
  const trimmed = trimmedAreaName(name);
  const database = await getDatabase();
  const [next] = await database.select<{ next_order: unknown }>(
    'SELECT COALESCE(MAX(sort_order), -1) + 1 AS next_order FROM subject_areas',
  );
  const area: SubjectArea = {
    id: crypto.randomUUID(),
    name: trimmed,
    sortOrder: Number(next?.next_order ?? 0),
    createdAt: new Date().toISOString(),
  };
  await database.execute('INSERT INTO subject_areas (id, name, sort_order, created_at) VALUES ($1, $2, $3, $4)', [
    area.id,
    area.name,
    area.sortOrder,
    area.createdAt,
  ]);
  return area;
}

export async function renameSubjectArea(areaId: string, name: string): Promise<void> {
  const trimmed = trimmedAreaName(name);
  const database = await getDatabase();
  await database.execute('UPDATE subject_areas SET name = $1 WHERE id = $2', [trimmed, areaId]);
}

/** The area's decks become ungrouped and mix with the ungrouped decks by their old numbers, in one transaction. */
export async function deleteSubjectArea(areaId: string): Promise<void> {
  const database = await getDatabase();
  await database.transaction(async (statements) => {
    await statements.execute('UPDATE decks SET subject_area_id = NULL WHERE subject_area_id = $1', [areaId]);
    await statements.execute('DELETE FROM subject_areas WHERE id = $1', [areaId]);
    const ungrouped = await statements.select<{ id: string }>(
      'SELECT id FROM decks WHERE subject_area_id IS NULL ORDER BY sort_order ASC, created_at DESC',
    );
    await saveSortOrders(
      'decks',
      ungrouped.map((row, position) => ({ id: row.id, sortOrder: position })),
      statements,
    );
  });
}

export function saveSubjectAreaOrder(areas: readonly SubjectArea[]): Promise<void> {
  return saveSortOrders('subject_areas', areas);
}
