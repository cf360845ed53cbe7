// Due: never rated, or due at or before the given moment, compared by SQLite's datetime to the second.
// The moment is bound by the caller, so the page's clock decides what "now" is.
export function dueCardCondition(column: string, momentParameter: string): string {
  return `(${column} IS NULL OR datetime(${column}) <= datetime(${momentParameter}))`;
}
