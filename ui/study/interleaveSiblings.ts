import { type RandomSource, drawIndex } from './pickNextCardIndex';
import { RemainingCards } from './remainingCards';
import { SIBLING_WINDOW, type SiblingCard, siblingKey } from './studyCard';

function keyIds(cards: readonly SiblingCard[]): { keys: number[]; keyCount: number } {
  const idOfKey = new Map<string, number>();
  const keys = cards.map((card) => {
    const key = siblingKey(card);
    let id = idOfKey.get(key);
    if (id === undefined) {
      id = idOfKey.size;
      idOfKey.set(key, id);
    }
    return id;
  });
  return { keys, keyCount: idOfKey.size };
}

/** Same candidates and the same single draw per pick as `pickNextCardIndex`, without rescanning the cards. */
function pickPosition(remaining: RemainingCards, recent: readonly number[], random: RandomSource): number {
  const recentKeys = [...new Set(recent)];
  const fresh = remaining.size - recentKeys.reduce((sum, key) => sum + remaining.remainingOfKey(key), 0);
  if (fresh > 0) return remaining.select(drawIndex(fresh, random), recentKeys);
  const lastKey = recent.at(-1);
  const notLast = lastKey === undefined ? remaining.size : remaining.size - remaining.remainingOfKey(lastKey);
  if (notLast > 0) return remaining.select(drawIndex(notLast, random), lastKey === undefined ? [] : [lastKey]);
  return remaining.select(drawIndex(remaining.size, random), []);
}

/** Places the cards one pick at a time: each pick is that of one `pickNextCardIndex` call for the same random source. */
export class SiblingInterleaving<T> {
  private readonly remaining: RemainingCards;
  private readonly recent: number[] = [];

  /** `keys` gives per card a number from 0 to `keyCount` - 1, shared exactly by cards with the same sibling key. */
  constructor(
    private readonly cards: readonly T[],
    keys: ArrayLike<number>,
    keyCount: number,
    private readonly random: RandomSource,
  ) {
    this.remaining = new RemainingCards(keys, keyCount);
  }

  get done(): boolean {
    return this.remaining.size === 0;
  }

  /** The next `count` cards of the order, fewer at its end. */
  take(count: number): T[] {
    const placed: T[] = [];
    while (placed.length < count && this.remaining.size > 0) {
      const position = pickPosition(this.remaining, this.recent, this.random);
      this.remaining.remove(position);
      this.recent.push(this.remaining.keyAt(position));
      if (this.recent.length > SIBLING_WINDOW) this.recent.shift();
      placed.push(this.cards[position]);
    }
    return placed;
  }
}

function interleavingOf<T extends SiblingCard>(cards: readonly T[], random: RandomSource): SiblingInterleaving<T> {
  const { keys, keyCount } = keyIds(cards);
  return new SiblingInterleaving(cards, keys, keyCount, random);
}

/**
 * Orders the cards so that cards of one note do not follow each other closely; the picks are
 * those of repeated `pickNextCardIndex` calls for the same random source, in O(n log n) for
 * notes of a few cards each.
 */
export function interleaveSiblings<T extends SiblingCard>(cards: readonly T[], random: RandomSource = Math.random): T[] {
  return interleavingOf(cards, random).take(cards.length);
}
