import { toLocalDateKey } from '../localDates';

// A local calendar day as the half-open range [start, end) of the stored review moments (ISO 8601 UTC
// text, compared as text). The page's clock decides where a local day begins, also on DST days.
export interface LocalDayRange {
  key: string;
  start: string;
  end: string;
}

// Where a day begins at a clock change (no 00:00 that day), its first moment is the one after the gap.
function startOfDay(year: number, monthIndex: number, day: number): Date {
  return new Date(year, monthIndex, day);
}

export function localDayRange(key: string): LocalDayRange {
  const [year, month, day] = key.split('-').map(Number);
  return { key, start: startOfDay(year, month - 1, day).toISOString(), end: startOfDay(year, month - 1, day + 1).toISOString() };
}

// Every day from `firstKey` to `lastKey`, both included; empty when the last lies before the first.
export function localDayRanges(firstKey: string, lastKey: string): LocalDayRange[] {
  const [year, month, day] = firstKey.split('-').map(Number);
  const ranges: LocalDayRange[] = [];
  for (let offset = 0; ; offset += 1) {
    const key = toLocalDateKey(startOfDay(year, month - 1, day + offset));
    if (key > lastKey) return ranges;
    ranges.push(localDayRange(key));
  }
}

// The rows of a statement that reads the ranges as `json_each($1)`, each value [key, start, end].
export function dayRangesParameter(ranges: readonly LocalDayRange[]): string {
  return JSON.stringify(ranges.map((range) => [range.key, range.start, range.end]));
}

export const DAY_RANGES_SOURCE =
  "(SELECT json_extract(value, '$[0]') AS day, json_extract(value, '$[1]') AS day_start, " +
  "json_extract(value, '$[2]') AS day_end FROM json_each($1))";
