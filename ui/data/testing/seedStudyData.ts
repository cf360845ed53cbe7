// Writes decks, cards and reviews straight into the page's database, for tests that read them back.
import { getDatabase } from '../database';

export interface SeedCard {
  id: string;
  deckId: string;
  front?: string;
  createdAt?: string;
  nextReviewAt?: string | null;
  fsrsState?: string | null;
}

export interface SeedReview {
  id: string;
  cardId: string;
  rating: number;
  reviewedAt: string;
}

export async function insertDeck(id: string, name: string, createdAt = '2025-01-01T00:00:00.000Z'): Promise<void> {
  const database = await getDatabase();
  await database.execute('INSERT INTO decks (id, name, created_at) VALUES ($1, $2, $3)', [id, name, createdAt]);
}

export async function insertCard(card: SeedCard): Promise<void> {
  const database = await getDatabase();
  await database.execute(
    'INSERT INTO cards (id, deck_id, front, back, created_at, fsrs_state, next_review_at) VALUES ($1, $2, $3, $4, $5, $6, $7)',
    [
      card.id,
      card.deckId,
      card.front ?? `front of ${card.id}`,
      'back',
      card.createdAt ?? '2025-01-01T00:00:00.000Z',
      card.fsrsState ?? null,
      card.nextReviewAt ?? null,
    ],
  );
}

export async function insertReview(review: SeedReview): Promise<void> {
  const database = await getDatabase();
  await database.execute(
    'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
      "VALUES ($1, $2, $3, $4, $4, 0, 1, '{}')",
    [review.id, review.cardId, review.rating, review.reviewedAt],
  );
}

// Reviews of one card at the given moments, with ids in the order given.
export async function insertReviews(
  cardId: string,
  reviews: ReadonlyArray<readonly [rating: number, reviewedAt: string]>,
): Promise<void> {
  for (const [index, [rating, reviewedAt]] of reviews.entries()) {
    await insertReview({ id: `${cardId}-review-${index}`, cardId, rating, reviewedAt });
  }
}

// Empties the study tables and puts the goal back, so tests can share one open database.
export async function clearStudyData(): Promise<void> {
  const database = await getDatabase();
  for (const table of ['reviews', 'cards', 'card_notes', 'decks']) await database.execute(`DELETE FROM ${table}`);
  await database.execute('UPDATE app_settings SET daily_goal = 50 WHERE id = 1');
}
