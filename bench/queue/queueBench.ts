// Builds the study queue's interleaving for a large due deck and compares it with sorting the same
// cards by due date in the same run. Started by run.mjs.
import { interleaveSiblings } from '../../ui/study/interleaveSiblings';
import { interleaveLiterally } from '../../ui/study/testing/interleaveLiterally';
import { seededRandom } from '../../ui/study/testing/seededRandom';

interface DueCard {
  id: string;
  noteId: string | null;
  due: Date;
}

const LARGE_DECK = 50_000;
const LITERAL_DECK = 5_000;
const LARGEST_NOTE = 10;
const TARGET_RATIO = 5;

/** Notes of 1 to 10 cards, due over the last 30 days, listed in creation order. */
function dueDeck(size: number, seed: number): DueCard[] {
  const random = seededRandom(seed);
  const now = Date.UTC(2025, 5, 1);
  const cards: DueCard[] = [];
  for (let note = 0; cards.length < size; note += 1) {
    const count = 1 + Math.floor(random() * LARGEST_NOTE);
    for (let index = 0; index < count && cards.length < size; index += 1) {
      cards.push({ id: `n${note}-${index}`, noteId: `n${note}`, due: new Date(now - Math.floor(random() * 30 * 86_400_000)) });
    }
  }
  return cards;
}

function byDue(cards: readonly DueCard[]): DueCard[] {
  return [...cards].sort((a, b) => a.due.getTime() - b.due.getTime());
}

function medianMilliseconds(runs: number, task: () => unknown): number {
  const times: number[] = [];
  for (let run = 0; run < runs; run += 1) {
    const started = performance.now();
    task();
    times.push(performance.now() - started);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

export function runQueueBench(): boolean {
  const large = dueDeck(LARGE_DECK, 1);
  const sortedLarge = byDue(large);
  for (let warmUp = 0; warmUp < 3; warmUp += 1) {
    byDue(large);
    interleaveSiblings(sortedLarge, seededRandom(warmUp));
  }
  const sortTime = medianMilliseconds(9, () => byDue(large));
  const interleaveTime = medianMilliseconds(9, () => interleaveSiblings(sortedLarge, seededRandom(7)));
  const ratio = interleaveTime / sortTime;

  const small = dueDeck(LITERAL_DECK, 2);
  const sortedSmall = byDue(small);
  const smallSortTime = medianMilliseconds(9, () => byDue(small));
  const smallInterleaveTime = medianMilliseconds(9, () => interleaveSiblings(sortedSmall, seededRandom(7)));
  const literalTime = medianMilliseconds(3, () => interleaveLiterally(sortedSmall, seededRandom(7)));

  const format = (ms: number) => `${ms.toFixed(1)} ms`;
  console.log(`study queue interleaving, notes of 1 to ${LARGEST_NOTE} cards`);
  console.log(`  ${LARGE_DECK} due cards: sort by due ${format(sortTime)}, interleave ${format(interleaveTime)}, ratio ${ratio.toFixed(2)}x (target <= ${TARGET_RATIO}x)`);
  console.log(
    `  ${LITERAL_DECK} due cards: sort by due ${format(smallSortTime)}, interleave ${format(smallInterleaveTime)} (${(smallInterleaveTime / smallSortTime).toFixed(2)}x), ` +
      `literal rescanning algorithm ${format(literalTime)} (${(literalTime / smallSortTime).toFixed(1)}x)`,
  );
  return ratio <= TARGET_RATIO;
}
