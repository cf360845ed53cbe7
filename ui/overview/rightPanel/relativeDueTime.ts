const MINUTE_MS = 60_000;

export type RelativeDueTime =
  { key: 'right.now' | 'right.inDayOne' } | { key: 'right.inMinutes' | 'right.inHours' | 'right.inDays'; count: number };

// Measured from the moment the list was loaded; every step rounds up.
export function relativeDueTime(dueAt: string | null, loadedAt: Date): RelativeDueTime {
  if (dueAt === null) return { key: 'right.now' };
  const difference = new Date(dueAt).getTime() - loadedAt.getTime();
  if (!(difference > 0)) return { key: 'right.now' };
  const minutes = Math.ceil(difference / MINUTE_MS);
  if (minutes < 60) return { key: 'right.inMinutes', count: minutes };
  const hours = Math.ceil(minutes / 60);
  if (hours < 24) return { key: 'right.inHours', count: hours };
  const days = Math.ceil(hours / 24);
  return days === 1 ? { key: 'right.inDayOne' } : { key: 'right.inDays', count: days };
}

export type DueTone = 'accent' | 'danger' | 'warning' | 'info';

// Judged at the moment of drawing.
export function dueTone(dueAt: string | null, now: Date): DueTone {
  if (dueAt === null) return 'accent';
  const difference = new Date(dueAt).getTime() - now.getTime();
  if (!(difference > 0)) return 'danger';
  return difference <= 60 * MINUTE_MS ? 'warning' : 'info';
}
