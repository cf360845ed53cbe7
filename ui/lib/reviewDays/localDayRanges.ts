// A local calendar day is the half-open range [start, end) of the stored review moments (ISO 8601 UTC text,
// compared as text). The page's clock decides where a local day begins, also on DST days.

// Where the page's local days and SQLite's agree: SQLite moves moments outside these years to a similar
// year before it applies the time zone. A range covers only the moments in between; SQLite dates the others.
export const FIRST_RANGED_MOMENT = '1970-01-02T00:00:00.000Z';
export const END_OF_RANGED_MOMENTS = '2037-12-30T00:00:00.000Z';
const FIRST_RANGED = Date.parse(FIRST_RANGED_MOMENT);
const END_OF_RANGED = Date.parse(END_OF_RANGED_MOMENTS);
const DAY_MS = 86_400_000;

// Where a day begins at a clock change (no 00:00 that day), its first moment is the one after the gap.
function startOfDay(year: number, monthIndex: number, day: number): number {
  return new Date(year, monthIndex, day).getTime();
}

function twoDigits(value: number): string {
  return String(value).padStart(2, '0');
}

function calendarKey(year: number, monthIndex: number, day: number): string {
  const date = new Date(Date.UTC(year, monthIndex, day));
  return `${date.getUTCFullYear()}-${twoDigits(date.getUTCMonth() + 1)}-${twoDigits(date.getUTCDate())}`;
}

// A run of days of equal length: [first day's key, its start, number of days, length of each day in ms].
type DayRun = [string, number, number, number];

/**
 * Every day from `firstKey` to `lastKey`, both included (none when the last lies before the first), for a
 * statement that reads them as `DAY_RANGES_SOURCE`. Days of equal length go as one run, so a span of years
 * is a few runs between the clock changes instead of a range per day.
 */
export function dayRangesParameter(firstKey: string, lastKey: string): string {
  const [year, month, day] = firstKey.split('-').map(Number);
  const [lastYear, lastMonth, lastDay] = lastKey.split('-').map(Number);
  const count = Math.round((Date.UTC(lastYear, lastMonth - 1, lastDay) - Date.UTC(year, month - 1, day)) / DAY_MS) + 1;
  const runs: DayRun[] = [];
  let start = startOfDay(year, month - 1, day);
  for (let offset = 0; offset < count; offset += 1) {
    const end = startOfDay(year, month - 1, day + offset + 1);
    const run = runs[runs.length - 1];
    if (run !== undefined && run[3] === end - start) run[2] += 1;
    else runs.push([calendarKey(year, month - 1, day + offset), start, 1, end - start]);
    start = end;
  }
  return JSON.stringify(runs);
}

const iso = (milliseconds: string) => `strftime('%Y-%m-%dT%H:%M:%fZ', ${milliseconds} / 1000.0, 'unixepoch')`;

// The quarter hours of the kept review counts (table review_slots).
export const SLOT_MS = 900_000;

// The days of $1 as rows (day, day_start, day_end, slot_from, slot_to, slots_start, slots_end), each range
// held within the ranged years: the whole quarter hours of a day are the slots from slot_from up to slot_to,
// which cover [slots_start, slots_end); the rest of the day lies before and after them.
export const DAY_RANGES_SOURCE =
  '(WITH RECURSIVE day_run(first_day, first_start, day_count, day_length, i) AS (' +
  "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), json_extract(value, '$[2]'), json_extract(value, '$[3]'), 0 " +
  'FROM json_each($1) UNION ALL ' +
  'SELECT first_day, first_start, day_count, day_length, i + 1 FROM day_run WHERE i + 1 < day_count), ' +
  // Materialized, so that the reads that use a day's bounds many times do not work each of them out again.
  `days AS MATERIALIZED (SELECT day, ${iso('start_ms')} AS day_start, ${iso('end_ms')} AS day_end, inner_start / ${SLOT_MS} AS slot_from, ` +
  `inner_end / ${SLOT_MS} AS slot_to, ${iso('inner_start')} AS slots_start, ${iso('inner_end')} AS slots_end FROM (` +
  `SELECT day, start_ms, end_ms, CASE WHEN first_slot <= end_slot THEN first_slot * ${SLOT_MS} ELSE end_ms END AS inner_start, ` +
  `CASE WHEN first_slot <= end_slot THEN end_slot * ${SLOT_MS} ELSE end_ms END AS inner_end FROM (` +
  `SELECT day, start_ms, end_ms, (start_ms + ${SLOT_MS - 1}) / ${SLOT_MS} AS first_slot, end_ms / ${SLOT_MS} AS end_slot FROM (` +
  `SELECT day, min(end_ms, max(start_ms, ${FIRST_RANGED})) AS start_ms, end_ms FROM (` +
  "SELECT CASE i WHEN 0 THEN first_day ELSE date(first_day, '+' || i || ' days') END AS day, " +
  `first_start + i * day_length AS start_ms, max(${FIRST_RANGED}, min(${END_OF_RANGED}, first_start + (i + 1) * day_length)) AS end_ms ` +
  'FROM day_run))))) SELECT * FROM days)';
