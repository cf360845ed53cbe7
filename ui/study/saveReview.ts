import { type DatabaseHandle, type SqlStatement, getDatabase } from '../data/database';
import { logLabel } from '../platform';
import { type FsrsCard, type Rating, serializeFsrsCard } from './fsrsCard';
import type { StudyCard } from './studyCard';

export interface ReviewToSave {
  /** Only the id and the state before the review are read. */
  studyCard: Pick<StudyCard, 'id' | 'fsrsCard'>;
  rating: Rating;
  nextCard: FsrsCard;
  reviewLogJson: string;
  reviewedAt: Date;
}

function scheduleUpdate(review: ReviewToSave): SqlStatement {
  const { studyCard, nextCard, reviewedAt } = review;
  return {
    query: 'UPDATE cards SET fsrs_state = $1, next_review_at = $2, last_review_at = $3 WHERE id = $4',
    values: [serializeFsrsCard(nextCard), nextCard.due.toISOString(), reviewedAt.toISOString(), studyCard.id],
  };
}

function reviewInsert(review: ReviewToSave): SqlStatement {
  const { studyCard, rating, nextCard, reviewLogJson, reviewedAt } = review;
  return {
    query:
      'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
      'VALUES ($1, $2, $3, $4, $5, $6, $7, $8)',
    values: [
      crypto.randomUUID(),
      studyCard.id,
      rating,
      reviewedAt.toISOString(),
      nextCard.due.toISOString(),
      studyCard.fsrsCard.state,
      nextCard.state,
      reviewLogJson,
    ],
  };
}

/** A schedule never changes without its review row: both are one transaction, rolled back as one. */
export async function writeReview(database: DatabaseHandle, review: ReviewToSave): Promise<void> {
  await database.executeTransaction([scheduleUpdate(review), reviewInsert(review)]);
}

export async function saveReview(review: ReviewToSave): Promise<void> {
  try {
    await writeReview(await getDatabase(), review);
  } catch (error) {
    console.error(logLabel('Review konnte nicht gespeichert werden:'), error);
    throw error;
  }
}
