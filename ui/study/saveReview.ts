import { type DatabaseHandle, getDatabase } from '../data/database';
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

export interface StoredSchedule {
  fsrs_state: string | null;
  next_review_at: string | null;
  last_review_at: string | null;
}

async function readStoredSchedule(database: DatabaseHandle, cardId: string): Promise<StoredSchedule | undefined> {
  const rows = await database.select<StoredSchedule>(
    'SELECT fsrs_state, next_review_at, last_review_at FROM cards WHERE id = $1',
    [cardId],
  );
  return rows[0];
}

function writeSchedule(database: DatabaseHandle, cardId: string, schedule: StoredSchedule) {
  return database.execute('UPDATE cards SET fsrs_state = $1, next_review_at = $2, last_review_at = $3 WHERE id = $4', [
    schedule.fsrs_state,
    schedule.next_review_at,
    schedule.last_review_at,
    cardId,
  ]);
}

function insertReview(database: DatabaseHandle, review: ReviewToSave) {
  const { studyCard, rating, nextCard, reviewLogJson, reviewedAt } = review;
  return database.execute(
    'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
      'VALUES ($1, $2, $3, $4, $5, $6, $7, $8)',
    [
      crypto.randomUUID(),
      studyCard.id,
      rating,
      reviewedAt.toISOString(),
      nextCard.due.toISOString(),
      studyCard.fsrsCard.state,
      nextCard.state,
      reviewLogJson,
    ],
  );
}

/** A schedule must never change without its review row, so a failed insert puts the old schedule back. */
async function restoreSchedule(database: DatabaseHandle, cardId: string, previous: StoredSchedule | undefined) {
  if (!previous) return;
  try {
    await writeSchedule(database, cardId, previous);
  } catch (error) {
    console.error(logLabel('Previous schedule could not be restored:'), error);
  }
}

export async function writeReview(
  database: DatabaseHandle,
  review: ReviewToSave,
  previous: StoredSchedule | undefined,
): Promise<void> {
  const cardId = review.studyCard.id;
  await writeSchedule(database, cardId, {
    fsrs_state: serializeFsrsCard(review.nextCard),
    next_review_at: review.nextCard.due.toISOString(),
    last_review_at: review.reviewedAt.toISOString(),
  });
  try {
    await insertReview(database, review);
  } catch (error) {
    await restoreSchedule(database, cardId, previous);
    throw error;
  }
}

function logFailedSave(error: unknown): never {
  console.error(logLabel('Review konnte nicht gespeichert werden:'), error);
  throw error;
}

/** The card's schedule as stored before its review, which a failed save puts back; read beside the settings. */
export async function readScheduleBeforeReview(cardId: string): Promise<StoredSchedule | undefined> {
  try {
    return await readStoredSchedule(await getDatabase(), cardId);
  } catch (error) {
    return logFailedSave(error);
  }
}

export async function saveReview(review: ReviewToSave, previous: StoredSchedule | undefined): Promise<void> {
  try {
    await writeReview(await getDatabase(), review, previous);
  } catch (error) {
    logFailedSave(error);
  }
}
