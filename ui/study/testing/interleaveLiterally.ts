import { type RandomSource, pickNextCardIndex } from '../pickNextCardIndex';
import { SIBLING_WINDOW, type SiblingCard, siblingKey } from '../studyCard';

/**
 * The queue's interleaving exactly as first written: every pick rescans the remaining cards,
 * which is quadratic. Kept as the reference the fast interleaving must agree with.
 */
export function interleaveLiterally<T extends SiblingCard>(cards: readonly T[], random: RandomSource): T[] {
  const remaining = [...cards];
  const placed: T[] = [];
  const recentKeys: string[] = [];
  while (remaining.length > 0) {
    const [card] = remaining.splice(pickNextCardIndex(remaining, recentKeys, random), 1);
    placed.push(card);
    recentKeys.push(siblingKey(card));
    if (recentKeys.length > SIBLING_WINDOW) recentKeys.shift();
  }
  return placed;
}
