/**
 * The cards not yet placed by the interleaving, by original position, with their note keys.
 * Answers "the k-th remaining position whose key is not excluded" in O(log n · log g), where g is
 * the size of the largest excluded note: one Fenwick tree counts every removed position, and one
 * small Fenwick tree per note counts that note's removed positions.
 */

// Fenwick trees stored in `tree[base + 1 .. base + size]` count the removed positions, so a new one is all zeros.
function increment(tree: Int32Array, base: number, size: number, index: number): void {
  for (let node = index; node <= size; node += node & -node) tree[base + node] += 1;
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
  /** Removed positions overall, 1-based. */
  private readonly removed: Int32Array;
  /** Original positions grouped by key, ascending within each key. */
  private readonly groupStart: Int32Array;
  private readonly groupPositions: Int32Array;
  /** One tree per key of its removed positions; key k's tree lives at base groupStart[k] + k. */
  private readonly groupTrees: Int32Array;
  private readonly groupRemaining: Int32Array;
  private remainingCount: number;

  /** An `Int32Array` of keys is kept as it is, not copied: the caller leaves it unchanged. */
  constructor(keys: ArrayLike<number>, keyCount: number) {
    const total = keys.length;
    this.total = total;
    this.remainingCount = total;
    this.keyOfPosition = keys instanceof Int32Array ? keys : Int32Array.from(keys);
    this.topStep = highestPowerOfTwoAtMost(Math.max(total, 1));
    this.removed = new Int32Array(total + 1);

    this.groupRemaining = new Int32Array(keyCount);
    for (let position = 0; position < total; position += 1) this.groupRemaining[keys[position]] += 1;
    // Each key's entry starts at the end of its group and moves down as its positions are placed, from the last one.
    this.groupStart = new Int32Array(keyCount + 1);
    let end = 0;
    for (let key = 0; key < keyCount; key += 1) {
      end += this.groupRemaining[key];
      this.groupStart[key] = end;
    }
    this.groupStart[keyCount] = total;
    this.groupPositions = new Int32Array(total);
    for (let position = total - 1; position >= 0; position -= 1) {
      this.groupPositions[--this.groupStart[keys[position]]] = position;
    }
    this.groupTrees = new Int32Array(total + keyCount + 1);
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
    increment(this.removed, 0, this.total, position + 1);
    increment(this.groupTrees, this.treeBase(key), this.groupSize(key), this.rankInGroup(key, position) + 1);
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
      // The node at `next` covers the `step` positions up to it.
      let count = step - this.removed[next];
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

  /** How many positions of `key`, removed or not, lie below `bound`. */
  private groupCountBefore(key: number, bound: number): number {
    let low = this.groupStart[key];
    let high = this.groupStart[key + 1];
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (this.groupPositions[middle] < bound) low = middle + 1;
      else high = middle;
    }
    return low - this.groupStart[key];
  }

  private rankInGroup(key: number, position: number): number {
    return this.groupCountBefore(key, position);
  }

  /** Remaining positions of `key` below `bound`. */
  private remainingOfKeyBefore(key: number, bound: number): number {
    const count = this.groupCountBefore(key, bound);
    return count - prefixCount(this.groupTrees, this.treeBase(key), count);
  }
}
