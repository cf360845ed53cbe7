export function percentOf(total: number, part: number): number {
  return total === 0 ? 0 : Math.round((part / total) * 100);
}
