const MINUTE_MS = 60_000;

function formatUnit(value: number, unit: 'minute' | 'hour' | 'day', locale: string): string {
  return new Intl.NumberFormat(locale, { style: 'unit', unit, unitDisplay: 'short' }).format(value);
}

/** The time until `due` in whole minutes, hours below two days, else days; always rounded up. */
export function formatIntervalLabel(due: Date, locale: string, now: Date = new Date()): string {
  const minutes = Math.max(1, Math.ceil((due.getTime() - now.getTime()) / MINUTE_MS));
  if (minutes < 60) return formatUnit(minutes, 'minute', locale);
  const hours = Math.ceil(minutes / 60);
  if (hours < 48) return formatUnit(hours, 'hour', locale);
  return formatUnit(Math.ceil(hours / 24), 'day', locale);
}
