// A count read from SQL: a missing or unreadable value counts as 0.
export function countOf(value: unknown): number {
  const count = Number(value ?? 0);
  return Number.isFinite(count) ? count : 0;
}
