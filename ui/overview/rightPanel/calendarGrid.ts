// One calendar cell: a day of the shown month, or null for the blanks before the 1st and after the last day.
export type CalendarCell = number | null;

export const WEEKDAY_HEADER = ['Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa', 'So'] as const;

// Weeks start on Monday; the grid is filled up to whole weeks.
export function calendarCells(year: number, monthIndex: number): CalendarCell[] {
  const leading = (new Date(year, monthIndex, 1).getDay() + 6) % 7;
  const length = new Date(year, monthIndex + 1, 0).getDate();
  const cells: CalendarCell[] = Array.from({ length: leading }, () => null);
  for (let day = 1; day <= length; day += 1) cells.push(day);
  while (cells.length % 7 !== 0) cells.push(null);
  return cells;
}

export function calendarLocale(language: string): string {
  return language === 'en' ? 'en-US' : 'de-DE';
}

export function calendarMonthTitle(year: number, monthIndex: number, locale: string): string {
  const title = new Intl.DateTimeFormat(locale, { month: 'long', year: 'numeric' }).format(new Date(year, monthIndex, 1));
  return title.replace(/(^|\s)(\p{Ll})/gu, (_, space: string, letter: string) => space + letter.toLocaleUpperCase(locale));
}

// The month `step` months away, as year and month index.
export function shiftMonth(year: number, monthIndex: number, step: number): { year: number; monthIndex: number } {
  const shifted = new Date(year, monthIndex + step, 1);
  return { year: shifted.getFullYear(), monthIndex: shifted.getMonth() };
}
