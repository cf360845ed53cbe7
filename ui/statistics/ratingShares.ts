import type { RatingCounts } from './statisticsTypes';

export type RatingShares = RatingCounts;

export function ratingShares(ratings: RatingCounts): RatingShares {
  const total = ratings.again + ratings.hard + ratings.good + ratings.easy;
  const share = (count: number) => (total === 0 ? 0 : Math.round((count / total) * 100));
  return { again: share(ratings.again), hard: share(ratings.hard), good: share(ratings.good), easy: share(ratings.easy) };
}

// Easy fills the ring up to 100 %, so rounding the other shares never leaves a gap.
export function ratingRingGradient(shares: RatingShares): string {
  const hardStart = shares.again;
  const goodStart = hardStart + shares.hard;
  const easyStart = goodStart + shares.good;
  return (
    `conic-gradient(var(--danger) 0% ${hardStart}%, var(--warning) ${hardStart}% ${goodStart}%, ` +
    `var(--brand) ${goodStart}% ${easyStart}%, var(--success) ${easyStart}% 100%)`
  );
}
