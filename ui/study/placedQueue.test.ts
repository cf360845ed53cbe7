import { describe, expect, it } from 'vitest';
import { PlacedQueue } from './placedQueue';
import { seededRandom } from './testing/seededRandom';

function queueOf(count: number): PlacedQueue {
  const rowids = Array.from({ length: count }, (_, index) => index + 1);
  const siblingKeys = Int32Array.from(rowids, (rowid) => Math.floor(rowid / 2));
  return new PlacedQueue({ moment: new Date(0), rowids, siblingKeys, siblingKeyCount: count }, 3, seededRandom(7));
}

describe('placed queue', () => {
  it('places every card once, batch by batch, and keeps a batch as first placed', () => {
    const queue = queueOf(8);
    const third = queue.batch(2);
    const placed = [0, 1, 2].flatMap((batch) => queue.batch(batch).map((card) => card.rowid));
    expect(queue.batchCount).toBe(3);
    expect(queue.batch(2)).toBe(third);
    expect([...placed].sort((a, b) => a - b)).toEqual([1, 2, 3, 4, 5, 6, 7, 8]);
    expect([0, 1, 2].map((batch) => queue.batch(batch).length)).toEqual([3, 3, 2]);
  });

  it('has no batch to place for an empty queue', () => {
    const queue = queueOf(0);
    expect(queue.batchCount).toBe(0);
    expect(queue.batch(0)).toEqual([]);
  });
});
