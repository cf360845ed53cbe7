import { toLocalDateKey } from '../localDates';

// A local calendar day as the half-open range [start, end) of the stored review moments (ISO 8601 UTC
// text, compared as text). The page's clock decides where a local day begins, also on DST days.
export interface LocalDayRange {
  key: string;
  start: string;
  end: string;
}

// Where the page's local days and SQLite's agree: SQLite moves moments outside these years to a similar
// year before it applies the time zone. A range covers only the moments in between; SQLite dates the others.
export const FIRST_RANGED_MOMENT = '1970-01-02T00:00:00.000Z';
export const END_OF_RANGED_MOMENTS = '2037-12-30T00:00:00.000Z';
const FIRST_RANGED = Date.parse(FIRST_RANGED_MOMENT);
const END_OF_RANGED = Date.parse(END_OF_RANGED_MOMENTS);

// Where a day begins at a clock change (no 00:00 that day), its first moment is the one after the gap.
function startOfDay(year: number, monthIndex: number, day: number): number {
  return new Date(year, monthIndex, day).getTime();
}

export function localDayRange(key: string): LocalDayRange {
  const [year, month, day] = key.split('-').map(Number);
  const end = Math.max(FIRST_RANGED, Math.min(END_OF_RANGED, startOfDay(year, month - 1, day + 1)));
  const start = Math.min(end, Math.max(FIRST_RANGED, startOfDay(year, month - 1, day)));
  return { key, start: new Date(start).toISOString(), end: new Date(end).toISOString() };
}

// Every day from `firstKey` to `lastKey`, both included; empty when the last lies before the first.
export function localDayRanges(firstKey: string, lastKey: string): LocalDayRange[] {
  const [year, month, day] = firstKey.split('-').map(Number);
  const ranges: LocalDayRange[] = [];
  for (let offset = 0; ; offset += 1) {
    const key = toLocalDateKey(new Date(startOfDay(year, month - 1, day + offset)));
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
