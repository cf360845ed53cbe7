const MINUTE_MS = 60_000;

// The same German words in every interface language; rounds up at every step.
export function formatNextDue(nextDueAt: string | null, now: Date = new Date()): string {
  if (nextDueAt === null) return 'Jetzt';
  const difference = new Date(nextDueAt).getTime() - now.getTime();
  if (!(difference > 0)) return 'Jetzt';
  const minutes = Math.ceil(difference / MINUTE_MS);
  if (minutes < 60) return `in ${minutes} Min.`;
  const hours = Math.ceil(minutes / 60);
  if (hours < 24) return `in ${hours} Std.`;
  return `in ${Math.ceil(hours / 24)} Tagen`;
}
