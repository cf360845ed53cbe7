// The plain statements of the statistics overview and its shaping: the reference the differential test holds
// the page's reads to.
import { getDatabase } from '../../data/database';
import { count, currentStreak, datedOnly, DUE, longestStreak, percent } from './referenceDays';

interface DeckPerformanceRow {
  id: string;
  name: string;
  card_count: unknown;
  review_count: unknown;
  successful_reviews: unknown;
  due_count: unknown;
}

const DECK_PERFORMANCE =
  'SELECT d.id, d.name, ' +
  '(SELECT COUNT(*) FROM cards c WHERE c.deck_id = d.id) AS card_count, ' +
  '(SELECT COUNT(*) FROM reviews r INNER JOIN cards c ON c.id = r.card_id WHERE c.deck_id = d.id) AS review_count, ' +
  '(SELECT SUM(CASE WHEN r.rating >= 3 THEN 1 ELSE 0 END) FROM reviews r INNER JOIN cards c ON c.id = r.card_id ' +
  'WHERE c.deck_id = d.id) AS successful_reviews, ' +
  `(SELECT COUNT(*) FROM cards c WHERE c.deck_id = d.id AND ${DUE('c.next_review_at', '$1')}) AS due_count ` +
  'FROM decks d ORDER BY review_count DESC, d.name ASC';

export async function referenceLoadStatisticsOverview(now: Date) {
  const database = await getDatabase();
  const [decks, cards, reviews, totals, dates, ratings, performance] = await Promise.all([
    database.select<{ count: unknown }>('SELECT COUNT(*) AS count FROM decks'),
    database.select<{ count: unknown }>('SELECT COUNT(*) AS count FROM cards'),
    database.select<{ count: unknown }>('SELECT COUNT(*) AS count FROM reviews'),
    database.select<{ total: unknown; successful: unknown }>(
      'SELECT COUNT(*) AS total, SUM(CASE WHEN rating >= 3 THEN 1 ELSE 0 END) AS successful FROM reviews',
    ),
    database.select<{ review_date: string | null }>(
      "SELECT DISTINCT date(reviewed_at, 'localtime') AS review_date FROM reviews ORDER BY review_date ASC",
    ),
    database.select<{ rating: unknown; count: unknown }>('SELECT rating, COUNT(*) AS count FROM reviews GROUP BY rating'),
    database.select<DeckPerformanceRow>(DECK_PERFORMANCE, [now.toISOString()]),
  ]);
  const reviewDates = datedOnly(dates);
  const byRating = new Map(ratings.map((row) => [Number(row.rating), count(row.count)]));
  return {
    totalDecks: count(decks[0]?.count),
    totalCards: count(cards[0]?.count),
    totalReviews: count(reviews[0]?.count),
    accuracy: percent(count(totals[0]?.total), count(totals[0]?.successful)),
    currentStreak: currentStreak(reviewDates, now).length,
    longestStreak: longestStreak(reviewDates),
    ratings: { again: byRating.get(1) ?? 0, hard: byRating.get(2) ?? 0, good: byRating.get(3) ?? 0, easy: byRating.get(4) ?? 0 },
    decks: performance.map((row) => ({
      id: row.id,
      name: row.name,
      cardCount: count(row.card_count),
      reviewCount: count(row.review_count),
      dueCount: count(row.due_count),
      accuracy: percent(count(row.review_count), count(row.successful_reviews)),
    })),
  };
}
