import { useEffect } from 'react';
import type { OverviewDeck } from './overviewTypes';

// The longest delay a timer takes; a moment further ahead is waited for in steps.
const LONGEST_TIMER_MS = 2 ** 31 - 1;
// The database counts a card due from the start of its second; a little later is sure to find it due.
const AFTER_DUE_MS = 250;

/** The soonest next due moment of a deck that lies after `now`, or null. */
export function soonestComingDue(decks: readonly OverviewDeck[], now: number): number | null {
  let soonest: number | null = null;
  for (const deck of decks) {
    const due = deck.nextDueAt === null ? Number.NaN : Date.parse(deck.nextDueAt);
    if (due > now && (soonest === null || due < soonest)) soonest = due;
  }
  return soonest;
}

/** Reads again when the soonest deck that is not yet due becomes due, so its study button follows. */
export function useReloadWhenNextDue(decks: readonly OverviewDeck[] | undefined, reload: () => void): void {
  useEffect(() => {
    if (decks === undefined) return;
    const now = Date.now();
    const soonest = soonestComingDue(decks, now);
    if (soonest === null) return;
    const timer = setTimeout(reload, Math.min(soonest - now + AFTER_DUE_MS, LONGEST_TIMER_MS));
    return () => clearTimeout(timer);
  }, [decks, reload]);
}
