import { parseFsrsCard } from './fsrsCard';

/** One part of the deck as the host sends it: three JSON arrays with one entry per card, in creation order. */
export interface PartColumns {
  /** The cards' row ids. */
  k: string;
  /** The note's row id, the id of a note whose row is gone, or null for a card of no note. */
  g: string;
  /** The due in milliseconds, null for a never-rated card, or text the page reads itself. */
  t: string;
}

type NoteKey = number | string | null;
type StoredDue = number | string | null;

// Note row ids below this index a table, which grows as larger ones are met; others are looked up by value.
const NOTE_TABLE_LIMIT = 1 << 22;

/** Numbers the notes in the order they are met; a card without a note is a sibling of none. */
export class SiblingNumbers {
  // Per note row id, its number plus one; zero for a note not met yet.
  private byNoteRow = new Int32Array(1 << 10);
  private readonly byLargeNoteRow = new Map<number, number>();
  private readonly byMissingNote = new Map<string, number>();
  private count = 0;

  of(note: NoteKey): number {
    if (typeof note === 'number')
      return note >= 0 && note < NOTE_TABLE_LIMIT ? this.numberInTable(note) : this.numberIn(this.byLargeNoteRow, note);
    if (typeof note === 'string') return this.numberIn(this.byMissingNote, note);
    return this.count++;
  }

  get size(): number {
    return this.count;
  }

  private numberInTable(row: number): number {
    if (row >= this.byNoteRow.length) {
      let length = this.byNoteRow.length;
      while (length <= row) length *= 2;
      const grown = new Int32Array(length);
      grown.set(this.byNoteRow);
      this.byNoteRow = grown;
    }
    const known = this.byNoteRow[row];
    if (known !== 0) return known - 1;
    this.byNoteRow[row] = this.count + 1;
    return this.count++;
  }

  private numberIn<K>(numbers: Map<K, number>, key: K): number {
    let number = numbers.get(key);
    if (number === undefined) {
      number = this.count++;
      numbers.set(key, number);
    }
    return number;
  }
}

function bytesOf(hex: string): number[] {
  const bytes: number[] = [];
  for (let at = 0; at < hex.length; at += 2) bytes.push(Number.parseInt(hex.slice(at, at + 2), 16));
  return bytes;
}

// The moment only matters for an empty state, which is sent as null.
function dueOfState(stored: unknown): number {
  return parseFsrsCard(stored as string, new Date()).due.getTime();
}

function dueTimeOf(stored: string): number {
  const text = stored.slice(1);
  if (stored.startsWith('d')) return Date.parse(text);
  // The host would send a stored value that is not text as its bytes; it is read as they would be.
  if (stored.startsWith('x')) return dueOfState(bytesOf(text));
  return dueOfState(text);
}

/** One part of the deck in creation order, with its rated cards that have a due date sorted by due moment. */
export interface QueuePart {
  rowids: number[];
  keys: Int32Array;
  /** Per card its due moment; a never-rated card's is set once the loading moment is taken. */
  times: Float64Array;
  rated: Int32Array;
  neverRated: number[];
}

function sortByDueComparing(cards: number[], times: Float64Array): Int32Array {
  return Int32Array.from(cards.sort((a, b) => times[a] - times[b] || a - b));
}

/**
 * The cards by due moment, ties in creation order. Where it is exact, each card becomes one number, its due after the
 * earliest one shifted past its index, which the engine sorts without calling back; due moments are whole milliseconds.
 */
function sortByDue(cards: number[], times: Float64Array): Int32Array {
  let earliest = Infinity;
  let latest = -Infinity;
  for (const card of cards) {
    earliest = Math.min(earliest, times[card]);
    latest = Math.max(latest, times[card]);
  }
  const indexRange = 2 ** Math.ceil(Math.log2(times.length + 1));
  if ((latest - earliest + 1) * indexRange > Number.MAX_SAFE_INTEGER) return sortByDueComparing(cards, times);
  const order = new Float64Array(cards.length);
  for (let at = 0; at < cards.length; at += 1) order[at] = (times[cards[at]] - earliest) * indexRange + cards[at];
  order.sort();
  return Int32Array.from(order, (value) => value % indexRange);
}

export function readPart(columns: PartColumns, siblings: SiblingNumbers): QueuePart {
  const rowids = JSON.parse(columns.k) as number[];
  const notes = JSON.parse(columns.g) as NoteKey[];
  const dues = JSON.parse(columns.t) as StoredDue[];
  const keys = new Int32Array(rowids.length);
  const times = new Float64Array(rowids.length);
  const rated: number[] = [];
  const neverRated: number[] = [];
  for (let index = 0; index < rowids.length; index += 1) {
    keys[index] = siblings.of(notes[index]);
    const due = dues[index];
    if (due === null) {
      neverRated.push(index);
      continue;
    }
    const time = typeof due === 'number' ? due : dueTimeOf(due);
    times[index] = time;
    // A due moment that is not a date is never due.
    if (!Number.isNaN(time)) rated.push(index);
  }
  return { rowids, keys, times, rated: sortByDue(rated, times), neverRated };
}

/** The first of the sorted cards whose due comes after `time` (or at it, when `inclusive` is false). */
function firstAfter(sorted: Int32Array, times: Float64Array, time: number, inclusive: boolean): number {
  let low = 0;
  let high = sorted.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    const due = times[sorted[middle]];
    if (due < time || (inclusive && due === time)) low = middle + 1;
    else high = middle;
  }
  return low;
}

/**
 * The part's cards due at `now`, by due moment and then creation: the rated ones due before it, then those due exactly
 * at it together with the never-rated ones, which are due at it too.
 */
function dueRun(part: QueuePart, now: number): Int32Array {
  const { rated, neverRated, times } = part;
  for (const card of neverRated) times[card] = now;
  const before = firstAfter(rated, times, now, false);
  const atNow = firstAfter(rated, times, now, true);
  const run = new Int32Array(atNow + neverRated.length);
  run.set(rated.subarray(0, before));
  let end = before;
  let ratedAt = before;
  let newAt = 0;
  while (ratedAt < atNow || newAt < neverRated.length) {
    const takeRated = newAt === neverRated.length || (ratedAt < atNow && rated[ratedAt] < neverRated[newAt]);
    run[end++] = takeRated ? rated[ratedAt++] : neverRated[newAt++];
  }
  return run;
}

/** The runs of the parts merged by due moment; a tie goes to the earlier part, which holds the earlier created card. */
class RunMerge {
  private readonly next: Int32Array;
  private readonly headDue: Float64Array;
  private readonly heap: number[] = [];

  constructor(
    private readonly parts: readonly QueuePart[],
    private readonly runs: readonly Int32Array[],
  ) {
    this.next = new Int32Array(runs.length);
    this.headDue = new Float64Array(runs.length);
    runs.forEach((run, part) => {
      if (run.length === 0) return;
      this.headDue[part] = parts[part].times[run[0]];
      this.heap.push(part);
      this.siftUp(this.heap.length - 1);
    });
  }

  /** Writes the next merged cards' row ids and sibling numbers from `from` on, at most `most` of them; gives where it stopped. */
  into(rowids: number[], keys: Int32Array, from: number, most: number): number {
    let out = from;
    for (; this.heap.length > 0 && out < from + most; out += 1) {
      const part = this.heap[0];
      const card = this.runs[part][this.next[part]++];
      rowids[out] = this.parts[part].rowids[card];
      keys[out] = this.parts[part].keys[card];
      if (this.next[part] < this.runs[part].length) this.headDue[part] = this.parts[part].times[this.runs[part][this.next[part]]];
      else this.dropTop();
      this.siftDown(0);
    }
    return out;
  }

  private dropTop(): void {
    const last = this.heap.pop()!;
    if (this.heap.length > 0) this.heap[0] = last;
  }

  private before(a: number, b: number): boolean {
    return this.headDue[a] < this.headDue[b] || (this.headDue[a] === this.headDue[b] && a < b);
  }

  private siftUp(from: number): void {
    const { heap } = this;
    for (let at = from; at > 0;) {
      const parent = (at - 1) >> 1;
      if (!this.before(heap[at], heap[parent])) return;
      [heap[at], heap[parent]] = [heap[parent], heap[at]];
      at = parent;
    }
  }

  private siftDown(from: number): void {
    const { heap } = this;
    for (let at = from; ;) {
      const left = 2 * at + 1;
      if (left >= heap.length) return;
      const child = left + 1 < heap.length && this.before(heap[left + 1], heap[left]) ? left + 1 : left;
      if (!this.before(heap[child], heap[at])) return;
      [heap[at], heap[child]] = [heap[child], heap[at]];
      at = child;
    }
  }
}

// A deck of many thousands of cards yields between its passes, and within the merge, so that the page can draw
// and take input between them; a smaller deck is not held up.
const PASS_IN_OWN_TASK = 10_000;
const MERGED_PER_TASK = 50_000;

function nextTask(cards: number): Promise<void> {
  return cards > PASS_IN_OWN_TASK ? new Promise((resolve) => setTimeout(resolve, 0)) : Promise.resolve();
}

/** The row ids and sibling numbers of the deck's cards due at `now`, earliest first; ties keep the creation order. */
export async function mergeDueParts(parts: readonly QueuePart[], now: number): Promise<{ rowids: number[]; keys: Int32Array }> {
  const runs = parts.map((part) => dueRun(part, now));
  const count = runs.reduce((sum, run) => sum + run.length, 0);
  await nextTask(count);
  const rowids = new Array<number>(count);
  const keys = new Int32Array(count);
  const merge = new RunMerge(parts, runs);
  for (let merged = 0; merged < count;) {
    merged = merge.into(rowids, keys, merged, MERGED_PER_TASK);
    await nextTask(count);
  }
  return { rowids, keys };
}
