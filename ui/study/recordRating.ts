import { notifyReviewSaved } from '../data/dataEvents';
import { currentSettings, getCachedSettings } from '../data/settings';
import type { FsrsCard, Rating } from './fsrsCard';
import { type RatingPreview, previewRatings, scheduleReview } from './fsrsScheduler';
import { saveReview } from './saveReview';
import type { StudyCard } from './studyCard';

/** For the rating buttons: no database read, so it shows the retention last loaded or saved. */
export function previewCardRatings(card: FsrsCard): RatingPreview[] {
  return previewRatings(card, getCachedSettings().requestRetention, new Date());
}

/** Schedules with the retention stored now, saves, and tells the open views. */
export async function recordRating(studyCard: StudyCard, rating: Rating): Promise<FsrsCard> {
  const settings = await currentSettings();
  const reviewedAt = new Date();
  const { nextCard, reviewLogJson } = scheduleReview(studyCard.fsrsCard, rating, settings.requestRetention, reviewedAt);
  await saveReview({ studyCard, rating, nextCard, reviewLogJson, reviewedAt });
  notifyReviewSaved();
  return nextCard;
}
