import type { DeckPerformance } from './statisticsTypes';

export type DeckHealthStatus = 'new' | 'stable' | 'okay' | 'attention';

export function deckHealthStatus(deck: Pick<DeckPerformance, 'reviewCount' | 'accuracy' | 'dueCount'>): DeckHealthStatus {
  if (deck.reviewCount === 0) return 'new';
  if (deck.accuracy >= 85 && deck.dueCount === 0) return 'stable';
  if (deck.accuracy >= 70) return 'okay';
  return 'attention';
}
