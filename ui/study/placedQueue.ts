import { SiblingInterleaving } from './interleaveSiblings';
import type { DueQueue, QueuedCard } from './studyQueue';

/**
 * A session's queue, placed batch by batch as the learner nears it. A batch once placed stays as it is,
 * so reading its content again after a failure shows the same cards without a gap.
 */
export class PlacedQueue {
  readonly id = crypto.randomUUID();
  readonly count: number;
  readonly moment: Date;
  readonly batchSize: number;
  readonly #order: SiblingInterleaving<number>;
  readonly #batches: QueuedCard[][] = [];

  constructor(queue: DueQueue, batchSize: number, random: () => number) {
    this.count = queue.rowids.length;
    this.moment = queue.moment;
    this.batchSize = batchSize;
    this.#order = new SiblingInterleaving(queue.rowids, queue.siblingKeys, queue.siblingKeyCount, random);
  }

  get batchCount(): number {
    return Math.ceil(this.count / this.batchSize);
  }

  /** The cards of batch `number`, placed on first ask together with every batch before it. */
  batch(number: number): QueuedCard[] {
    while (this.#batches.length <= number) {
      this.#batches.push(this.#order.take(this.batchSize).map((rowid) => ({ rowid })));
    }
    return this.#batches[number];
  }
}
