import type { FsrsCard } from '../study/fsrsCard';
import { Rating } from '../study/fsrsCard';
import type { ProblemCard } from './statisticsTypes';

// What decides whether a card is a problem, with its recall probability at the moment of loading.
export interface RecallFacts {
  fsrsCard: FsrsCard;
  retrievability: number;
  lastRating: number | null;
}

// What decides how a problem card ranks.
export interface InsightFacts extends RecallFacts {
  againCount: number;
}

// A card whose stored state could be read, with what the problem list shows of it.
export interface InsightCard extends InsightFacts {
  id: string;
  deckName: string;
  front: string;
}

export const PROBLEM_CARD_LIMIT = 5;
export const LOW_RETRIEVABILITY = 0.8;
const MANY_LAPSES = 2;

function isProblem(card: RecallFacts): boolean {
  return card.lastRating === Rating.Again || card.retrievability < LOW_RETRIEVABILITY || card.fsrsCard.lapses >= MANY_LAPSES;
}

function byPriority(left: InsightFacts, right: InsightFacts): number {
  const lastAgain = Number(right.lastRating === Rating.Again) - Number(left.lastRating === Rating.Again);
  if (lastAgain !== 0) return lastAgain;
  if (left.retrievability !== right.retrievability) return left.retrievability - right.retrievability;
  if (left.againCount !== right.againCount) return right.againCount - left.againCount;
  return right.fsrsCard.difficulty - left.fsrsCard.difficulty;
}

// What ranks a card before its again count is known: a last Again first, then the lower recall probability.
function byRecall(left: RecallFacts, right: RecallFacts): number {
  const lastAgain = Number(right.lastRating === Rating.Again) - Number(left.lastRating === Rating.Again);
  if (lastAgain !== 0) return lastAgain;
  return left.retrievability - right.retrievability;
}

/**
 * The problem cards that may be shown whatever their again counts: every one that ranks no lower than
 * the last shown card by its last rating and recall probability alone, in the order given.
 */
export function problemCandidates<T extends RecallFacts>(cards: readonly T[]): T[] {
  const problems = cards.filter(isProblem);
  if (problems.length <= PROBLEM_CARD_LIMIT) return problems;
  const last = [...problems].sort(byRecall)[PROBLEM_CARD_LIMIT - 1];
  return problems.filter((card) => byRecall(card, last) <= 0);
}

// The problem cards shown, first first; among equals the earlier card comes first.
export function rankProblemCards<T extends InsightFacts>(cards: readonly T[]): T[] {
  return cards.filter(isProblem).sort(byPriority).slice(0, PROBLEM_CARD_LIMIT);
}

export function toProblemCard(card: InsightCard): ProblemCard {
  return {
    id: card.id,
    deckName: card.deckName,
    front: card.front,
    retrievability: Math.round(card.retrievability * 100),
    errors: card.againCount,
  };
}

export function selectProblemCards(cards: readonly InsightCard[]): ProblemCard[] {
  return rankProblemCards(cards).map(toProblemCard);
}
