import { getDatabase, type DatabaseStatements } from '../../data/database';

/** One CASE over the listed ids: "CASE id WHEN ? THEN ? … ELSE <column> END". */
export function caseById(column: string, count: number): string {
  return `CASE id ${Array.from({ length: count }, () => 'WHEN ? THEN ?').join(' ')} ELSE ${column} END`;
}

export function idList(count: number): string {
  return Array.from({ length: count }, () => '?').join(', ');
}

/** One statement: each id gets its number; inside a transaction, on its statements. */
export async function saveSortOrders(
  table: 'decks' | 'subject_areas',
  orders: readonly { id: string; sortOrder: number }[],
  statements?: DatabaseStatements,
): Promise<void> {
  if (orders.length === 0) return;
  const database = statements ?? (await getDatabase());
  await database.execute(
    `UPDATE ${table} SET sort_order = ${caseById('sort_order', orders.length)} WHERE id IN (${idList(orders.length)})`,
    [...orders.flatMap(({ id, sortOrder }) => [id, sortOrder]), ...orders.map(({ id }) => id)],
  );
}
