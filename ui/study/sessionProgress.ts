/** Percent of the queue done, not rounded. */
export function sessionProgressPercent(index: number, count: number): number {
  if (count === 0) return 0;
  return Math.min(100, (index / count) * 100);
}
