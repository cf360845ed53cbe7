import type { FsrsCard } from '../study/fsrsCard';
import { Rating } from '../study/fsrsCard';
import type { ProblemCard } from './statisticsTypes';

// A card whose stored state could be read, with its recall probability at the moment of loading.
export interface InsightCard {
  id: string;
  deckName: string;
  front: string;
  fsrsCard: FsrsCard;
  retrievability: number;
  lastRating: number | null;
  againCount: number;
}

export const PROBLEM_CARD_LIMIT = 5;
const LOW_RETRIEVABILITY = 0.8;
const MANY_LAPSES = 2;

function isProblem(card: InsightCard): boolean {
  return card.lastRating === Rating.Again || card.retrievability < LOW_RETRIEVABILITY || card.fsrsCard.lapses >= MANY_LAPSES;
}

function byPriority(left: InsightCard, right: InsightCard): number {
  const lastAgain = Number(right.lastRating === Rating.Again) - Number(left.lastRating === Rating.Again);
  if (lastAgain !== 0) return lastAgain;
  if (left.retrievability !== right.retrievability) return left.retrievability - right.retrievability;
  if (left.againCount !== right.againCount) return right.againCount - left.againCount;
  return right.fsrsCard.difficulty - left.fsrsCard.difficulty;
}

export function selectProblemCards(cards: readonly InsightCard[]): ProblemCard[] {
  return cards
    .filter(isProblem)
    .sort(byPriority)
    .slice(0, PROBLEM_CARD_LIMIT)
    .map((card) => ({
      id: card.id,
      deckName: card.deckName,
      front: card.front,
      retrievability: Math.round(card.retrievability * 100),
      errors: card.againCount,
    }));
}
