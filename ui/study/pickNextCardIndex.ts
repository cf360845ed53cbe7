import { type SiblingCard, siblingKey } from './studyCard';

export type RandomSource = () => number;

/** A uniform draw among the candidates; `random` returns numbers in [0, 1). */
export function drawIndex(count: number, random: RandomSource): number {
  return Math.min(count - 1, Math.floor(random() * count));
}

/**
 * The index in `remaining` of the next card to place: a card of a note not placed recently if
 * there is one, else one of a note other than the last placed, else any card.
 * Linear in the remaining cards; `interleaveSiblings` makes the same picks faster.
 */
export function pickNextCardIndex(
  remaining: readonly SiblingCard[],
  recentKeys: readonly string[],
  random: RandomSource,
): number {
  if (remaining.length === 0) return -1;
  const lastKey = recentKeys.at(-1);
  const fresh: number[] = [];
  const notLast: number[] = [];
  remaining.forEach((card, index) => {
    const key = siblingKey(card);
    if (!recentKeys.includes(key)) fresh.push(index);
    if (lastKey === undefined || key !== lastKey) notLast.push(index);
  });
  const candidates = fresh.length > 0 ? fresh : notLast.length > 0 ? notLast : remaining.map((_card, index) => index);
  return candidates[drawIndex(candidates.length, random)];
}
