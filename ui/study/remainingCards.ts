/**
 * The cards not yet placed by the interleaving, by original position, with their note keys.
 * Answers "the k-th remaining position whose key is not excluded" in O(log n · log g), where g is
 * the size of the largest excluded note: one Fenwick tree counts every remaining position, and one
 * small Fenwick tree per note counts that note's remaining positions.
 */

/** Fenwick tree stored in `tree[base + 1 .. base + size]`, every entry starting at 1. */
function fillWithOnes(tree: Int32Array, base: number, size: number): void {
  for (let index = 1; index <= size; index += 1) tree[base + index] = index & -index;
}

function decrement(tree: Int32Array, base: number, size: number, index: number): void {
  for (let node = index; node <= size; node += node & -node) tree[base + node] -= 1;
}

function prefixCount(tree: Int32Array, base: number, count: number): number {
  let sum = 0;
  for (let node = count; node > 0; node -= node & -node) sum += tree[base + node];
  return sum;
}

function highestPowerOfTwoAtMost(value: number): number {
  let power = 1;
  while (power * 2 <= value) power *= 2;
  return power;
}

export class RemainingCards {
  private readonly total: number;
  private readonly keyOfPosition: Int32Array;
  private readonly topStep: number;
  /** Remaining positions overall, 1-based. */
  private readonly positions: Int32Array;
  /** Original positions grouped by key, ascending within each key. */
  private readonly groupStart: Int32Array;
  private readonly groupPositions: Int32Array;
  private readonly rankInGroup: Int32Array;
  /** One tree per key; key k's tree lives at base groupStart[k] + k. */
  private readonly groupTrees: Int32Array;
  private readonly groupRemaining: Int32Array;
  private remainingCount: number;

  constructor(keys: ArrayLike<number>, keyCount: number) {
    const total = keys.length;
    this.total = total;
    this.remainingCount = total;
    this.keyOfPosition = Int32Array.from(keys);
    this.topStep = highestPowerOfTwoAtMost(Math.max(total, 1));
    this.positions = new Int32Array(total + 1);
    fillWithOnes(this.positions, 0, total);

    this.groupRemaining = new Int32Array(keyCount);
    for (let position = 0; position < total; position += 1) this.groupRemaining[keys[position]] += 1;
    this.groupStart = new Int32Array(keyCount + 1);
    for (let key = 0; key < keyCount; key += 1) this.groupStart[key + 1] = this.groupStart[key] + this.groupRemaining[key];
    this.groupPositions = new Int32Array(total);
    this.rankInGroup = new Int32Array(total);
    const filled = new Int32Array(keyCount);
    for (let position = 0; position < total; position += 1) {
      const key = keys[position];
      this.rankInGroup[position] = filled[key];
      this.groupPositions[this.groupStart[key] + filled[key]] = position;
      filled[key] += 1;
    }
    this.groupTrees = new Int32Array(total + keyCount + 1);
    for (let key = 0; key < keyCount; key += 1) fillWithOnes(this.groupTrees, this.treeBase(key), this.groupSize(key));
  }

  get size(): number {
    return this.remainingCount;
  }

  keyAt(position: number): number {
    return this.keyOfPosition[position];
  }

  remainingOfKey(key: number): number {
    return this.groupRemaining[key];
  }

  remove(position: number): void {
    const key = this.keyOfPosition[position];
    decrement(this.positions, 0, this.total, position + 1);
    decrement(this.groupTrees, this.treeBase(key), this.groupSize(key), this.rankInGroup[position] + 1);
    this.groupRemaining[key] -= 1;
    this.remainingCount -= 1;
  }

  /** The original position of the `rank`-th (0-based) remaining card whose key is not in `excluded`. */
  select(rank: number, excluded: readonly number[]): number {
    const keys = excluded.filter((key) => this.groupRemaining[key] > 0);
    const excludedBefore = new Array<number>(keys.length).fill(0);
    const excludedUpTo = new Array<number>(keys.length).fill(0);
    let passed = 0;
    let rest = rank;
    for (let step = this.topStep; step > 0; step >>= 1) {
      const next = passed + step;
      if (next > this.total) continue;
      let count = this.positions[next];
      for (let index = 0; index < keys.length; index += 1) {
        excludedUpTo[index] = this.remainingOfKeyBefore(keys[index], next);
        count -= excludedUpTo[index] - excludedBefore[index];
      }
      if (count <= rest) {
        rest -= count;
        passed = next;
        for (let index = 0; index < keys.length; index += 1) excludedBefore[index] = excludedUpTo[index];
      }
    }
    return passed;
  }

  private treeBase(key: number): number {
    return this.groupStart[key] + key;
  }

  private groupSize(key: number): number {
    return this.groupStart[key + 1] - this.groupStart[key];
  }

  /** Remaining positions of `key` below `bound`. */
  private remainingOfKeyBefore(key: number, bound: number): number {
    let low = this.groupStart[key];
    let high = this.groupStart[key + 1];
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (this.groupPositions[middle] < bound) low = middle + 1;
      else high = middle;
    }
    return prefixCount(this.groupTrees, this.treeBase(key), low - this.groupStart[key]);
  }
}
