export interface BarScale {
  // Height in px of a bar without any count.
  empty: number;
  // Smallest height in px of a bar with a count.
  minimum: number;
  // Height in px of the bar of the largest count.
  full: number;
}

// One height per count, each relative to the largest count (at least 1).
export function barHeights(counts: readonly number[], scale: BarScale): number[] {
  const largest = Math.max(1, ...counts);
  return counts.map((count) => (count === 0 ? scale.empty : Math.max(scale.minimum, (count / largest) * scale.full)));
}
