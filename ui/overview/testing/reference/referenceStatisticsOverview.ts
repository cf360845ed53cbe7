// The read as it stood before it was backed by indexes and day ranges: the reference the differential
// test holds the page's reads to.
import { getDatabase } from '../../../data/database';
import { countOf } from '../../../lib/countOf';
import { dueCardCondition } from '../../../lib/dueCardSql';
import { computeStreaks } from '../../../statistics/computeStreaks';
import { percentOf } from '../../../statistics/percentOf';
import type { DeckPerformance, RatingCounts, StatisticsOverview } from '../../../statistics/statisticsTypes';

interface DeckPerformanceRow {
  id: string;
  name: string;
  card_count: unknown;
  review_count: unknown;
  successful_reviews: unknown;
  due_count: unknown;
}

// Subqueries per deck, so joining reviews cannot multiply the card counts.
const DECK_PERFORMANCE =
  'SELECT d.id, d.name, ' +
  '(SELECT COUNT(*) FROM cards c WHERE c.deck_id = d.id) AS card_count, ' +
  '(SELECT COUNT(*) FROM reviews r INNER JOIN cards c ON c.id = r.card_id WHERE c.deck_id = d.id) AS review_count, ' +
  '(SELECT SUM(CASE WHEN r.rating >= 3 THEN 1 ELSE 0 END) FROM reviews r INNER JOIN cards c ON c.id = r.card_id ' +
  'WHERE c.deck_id = d.id) AS successful_reviews, ' +
  `(SELECT COUNT(*) FROM cards c WHERE c.deck_id = d.id AND ${dueCardCondition('c.next_review_at', '$1')}) AS due_count ` +
  'FROM decks d ORDER BY review_count DESC, d.name ASC';

function ratingCounts(rows: ReadonlyArray<{ rating: unknown; count: unknown }>): RatingCounts {
  const byRating = new Map(rows.map((row) => [Number(row.rating), countOf(row.count)]));
  return {
    again: byRating.get(1) ?? 0,
    hard: byRating.get(2) ?? 0,
    good: byRating.get(3) ?? 0,
    easy: byRating.get(4) ?? 0,
  };
}

function toDeckPerformance(row: DeckPerformanceRow): DeckPerformance {
  const reviewCount = countOf(row.review_count);
  return {
    id: row.id,
    name: row.name,
    cardCount: countOf(row.card_count),
    reviewCount,
    dueCount: countOf(row.due_count),
    accuracy: percentOf(reviewCount, countOf(row.successful_reviews)),
  };
}

export async function referenceLoadStatisticsOverview(now: Date = new Date()): Promise<StatisticsOverview> {
  const database = await getDatabase();
  const [decks, cards, reviews, totals, dates, ratings, performance] = await Promise.all([
    database.select<{ count: unknown }>('SELECT COUNT(*) AS count FROM decks'),
    database.select<{ count: unknown }>('SELECT COUNT(*) AS count FROM cards'),
    database.select<{ count: unknown }>('SELECT COUNT(*) AS count FROM reviews'),
    database.select<{ total: unknown; successful: unknown }>(
      'SELECT COUNT(*) AS total, SUM(CASE WHEN rating >= 3 THEN 1 ELSE 0 END) AS successful FROM reviews',
    ),
    database.select<{ review_date: string }>(
      "SELECT DISTINCT date(reviewed_at, 'localtime') AS review_date FROM reviews ORDER BY review_date ASC",
    ),
    database.select<{ rating: unknown; count: unknown }>('SELECT rating, COUNT(*) AS count FROM reviews GROUP BY rating'),
    database.select<DeckPerformanceRow>(DECK_PERFORMANCE, [now.toISOString()]),
  ]);
  const streaks = computeStreaks(
    dates.map((row) => row.review_date),
    now,
  );
  return {
    totalDecks: countOf(decks[0]?.count),
    totalCards: countOf(cards[0]?.count),
    totalReviews: countOf(reviews[0]?.count),
    accuracy: percentOf(countOf(totals[0]?.total), countOf(totals[0]?.successful)),
    currentStreak: streaks.current,
    longestStreak: streaks.longest,
    ratings: ratingCounts(ratings),
    decks: performance.map(toDeckPerformance),
  };
}
