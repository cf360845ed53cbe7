import { type FSRS, fsrs } from 'ts-fsrs';
import { type FsrsCard, FsrsState, RATINGS, type Rating } from './fsrsCard';

export const SCHEDULER_PARAMETERS = {
  maximum_interval: 36500,
  enable_fuzz: true,
  enable_short_term: true,
  learning_steps: ['1m', '10m'],
  relearning_steps: ['10m'],
} as const;

/** Retrievability is judged against the default target, whatever the learner chose. */
const RETRIEVABILITY_RETENTION = 0.9;

export interface RatingPreview {
  rating: Rating;
  due: Date;
}

export interface ScheduledReview {
  nextCard: FsrsCard;
  reviewLogJson: string;
}

/** A fresh scheduler each time, so a changed target retention applies at once. The weights are the FSRS-6 defaults. */
export function createScheduler(targetRetention: number): FSRS {
  return fsrs({ request_retention: targetRetention, ...SCHEDULER_PARAMETERS });
}

/**
 * A last review later than the moment (the clock was set back since) counts as just now: no time has
 * passed since, which the scheduler can work from, where a negative span fails it.
 */
function reviewedNoLaterThan(card: FsrsCard, moment: Date): FsrsCard {
  if (card.last_review === undefined || card.last_review.getTime() <= moment.getTime()) return card;
  return { ...card, last_review: moment };
}

export function previewRatings(card: FsrsCard, targetRetention: number, moment: Date): RatingPreview[] {
  const outcomes = createScheduler(targetRetention).repeat(reviewedNoLaterThan(card, moment), moment);
  return RATINGS.map((rating) => ({ rating, due: outcomes[rating].card.due }));
}

export function scheduleReview(card: FsrsCard, rating: Rating, targetRetention: number, moment: Date): ScheduledReview {
  const { card: nextCard, log } = createScheduler(targetRetention).next(reviewedNoLaterThan(card, moment), moment, rating);
  return { nextCard: nextCard as FsrsCard, reviewLogJson: JSON.stringify(log) };
}

/** Probability of recall at the moment: 0 for a new card; whole days since the last review count. */
// Made once: the insights ask it for every card of the collection.
const RETRIEVABILITY_SCHEDULER = createScheduler(RETRIEVABILITY_RETENTION);

export function retrievabilityAt(card: FsrsCard, moment: Date): number {
  if (card.state === FsrsState.New) return 0;
  // A state restored without its review moment reads as just reviewed instead of failing its reader.
  const reviewed = reviewedNoLaterThan({ ...card, last_review: card.last_review ?? moment }, moment);
  return RETRIEVABILITY_SCHEDULER.get_retrievability(reviewed, moment, false);
}
