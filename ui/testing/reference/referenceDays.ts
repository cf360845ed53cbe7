// Local calendar dates and the current streak in their plainest form, written apart from the page's own
// date code so that a fault in it cannot pass unnoticed.

const DAY_MS = 86_400_000;

// Made again when a test moves to another time zone.
let formatter: { zone: string; format: Intl.DateTimeFormat } | undefined;

// No key for a moment that is not a date, so it matches no day.
export function localKey(moment: Date): string {
  if (Number.isNaN(moment.getTime())) return '';
  const zone = process.env.TZ ?? '';
  if (formatter?.zone !== zone) {
    formatter = { zone, format: new Intl.DateTimeFormat('sv-SE', { year: 'numeric', month: '2-digit', day: '2-digit' }) };
  }
  return formatter.format.format(moment);
}

// The local midnight `days` calendar days after the moment's local date.
export function localMidnight(moment: Date, days = 0): Date {
  return new Date(moment.getFullYear(), moment.getMonth(), moment.getDate() + days);
}

// A count missing in a result reads as 0.
export function count(value: unknown): number {
  return Number(value ?? 0);
}

export function percent(total: number, part: number): number {
  return total === 0 ? 0 : Math.round((part / total) * 100);
}

// Today, else yesterday, else none; then backwards while the days are review dates. Newest first.
export function currentStreak(reviewDates: readonly string[], now: Date): string[] {
  const dates = new Set(reviewDates);
  let offset = dates.has(localKey(localMidnight(now))) ? 0 : -1;
  const streak: string[] = [];
  while (dates.has(localKey(localMidnight(now, offset)))) {
    streak.push(localKey(localMidnight(now, offset)));
    offset -= 1;
  }
  return streak;
}

// The longest run of dates whose local midnights lie one day apart (rounded, for days of 23 or 25 hours).
export function longestStreak(ascendingDates: readonly string[]): number {
  const midnight = (key: string) => {
    const [year, month, day] = key.split('-').map(Number);
    return new Date(year, month - 1, day).getTime();
  };
  let longest = 0;
  let run = 0;
  for (const [index, date] of ascendingDates.entries()) {
    const follows = index > 0 && Math.round((midnight(date) - midnight(ascendingDates[index - 1])) / DAY_MS) === 1;
    run = follows ? run + 1 : 1;
    longest = Math.max(longest, run);
  }
  return longest;
}

// A review SQLite cannot date has no local date.
export function datedOnly(rows: ReadonlyArray<{ review_date: string | null }>): string[] {
  return rows.flatMap((row) => (row.review_date === null ? [] : [row.review_date]));
}

export const DUE = (column: string, moment: string) => `(${column} IS NULL OR datetime(${column}) <= datetime(${moment}))`;
