import { nextTask } from '../lib/nextTask';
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

// Places one card per call, each the pick of one `pickNextCardIndex` call; undefined once all are placed.
function createInterleaver<T extends SiblingCard>(cards: readonly T[], random: RandomSource): () => T | undefined {
  const { keys, keyCount } = keyIds(cards);
  const remaining = new RemainingCards(keys, keyCount);
  const recent: number[] = [];
  return () => {
    if (remaining.size === 0) return undefined;
    const position = pickPosition(remaining, recent, random);
    remaining.remove(position);
    recent.push(remaining.keyAt(position));
    if (recent.length > SIBLING_WINDOW) recent.shift();
    return cards[position];
  };
}

/**
 * Orders the cards so that cards of one note do not follow each other closely; the picks are
 * those of repeated `pickNextCardIndex` calls for the same random source, in O(n log n) for
 * notes of a few cards each.
 */
export function interleaveSiblings<T extends SiblingCard>(cards: readonly T[], random: RandomSource = Math.random): T[] {
  const placeNext = createInterleaver(cards, random);
  const placed: T[] = [];
  for (let card = placeNext(); card !== undefined; card = placeNext()) placed.push(card);
  return placed;
}

const SLICE = 5_000;

/** The same order as `interleaveSiblings`, giving the main thread back after every few thousand cards. */
export async function interleaveSiblingsInSlices<T extends SiblingCard>(
  cards: readonly T[],
  random: RandomSource = Math.random,
): Promise<T[]> {
  const placeNext = createInterleaver(cards, random);
  const placed: T[] = [];
  for (let card = placeNext(); card !== undefined; card = placeNext()) {
    placed.push(card);
    if (placed.length % SLICE === 0) await nextTask();
  }
  return placed;
}
