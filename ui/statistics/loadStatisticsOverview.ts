import { getBackgroundDatabase } from '../data/database';
import { countOf } from '../lib/countOf';
import { dueMomentBound, keptDeckDueCount } from '../lib/dueCardSql';
import { readReviewDates } from '../lib/reviewDays/reviewDates';
import { computeStreaks } from './computeStreaks';
import { percentOf } from './percentOf';
import type { DeckPerformance, RatingCounts, StatisticsOverview } from './statisticsTypes';

interface DeckPerformanceRow {
  id: string;
  name: string;
  card_count: unknown;
  review_count: unknown;
  successful_reviews: unknown;
  due_count: unknown;
}

// Every deck with its cards and due cards from the kept counts and the schedule index, as the overview counts
// them, and its reviews as card_review_facts keeps them per card; cards and reviews are counted apart, so
// joining them cannot multiply the counts.
const DECK_PERFORMANCE =
  'SELECT d.id, d.name, COALESCE(k.card_count, 0) AS card_count, COALESCE(v.review_count, 0) AS review_count, ' +
  'v.successful_reviews, COALESCE(k.due_count, 0) AS due_count FROM decks d ' +
  `LEFT JOIN (SELECT n.deck_id, n.cards AS card_count, ${keptDeckDueCount('n', '$1')} AS due_count ` +
  `FROM (SELECT deck_id, cards, new_cards, ${dueMomentBound('$1')} AS bound FROM deck_card_counts) n) k ON k.deck_id = d.id ` +
  'LEFT JOIN (SELECT deck_id, SUM(reviews) AS review_count, SUM(successful) AS successful_reviews ' +
  'FROM card_review_facts GROUP BY deck_id) v ON v.deck_id = d.id ' +
  'ORDER BY review_count DESC, d.name ASC';

// From the kept counts per stored rating, so they cost the same in any collection. Good is what remains
// once the other ratings and any other stored value are taken away; a rating is never NULL.
const REVIEW_COUNTS =
  'SELECT COALESCE(SUM(reviews), 0) AS total, ' +
  'COALESCE(SUM(CASE WHEN rating = 1 THEN reviews END), 0) AS again, ' +
  'COALESCE(SUM(CASE WHEN rating = 2 THEN reviews END), 0) AS hard, ' +
  'COALESCE(SUM(CASE WHEN rating = 4 THEN reviews END), 0) AS easy, ' +
  'COALESCE(SUM(CASE WHEN rating < 3 AND rating <> 1 AND rating <> 2 THEN reviews END), 0) AS other_below, ' +
  'COALESCE(SUM(CASE WHEN rating > 3 AND rating <> 4 THEN reviews END), 0) AS other_above ' +
  'FROM review_rating_counts';

interface ReviewCountsRow {
  total: unknown;
  again: unknown;
  hard: unknown;
  easy: unknown;
  other_below: unknown;
  other_above: unknown;
}

interface ReviewCounts {
  total: number;
  successful: number;
  ratings: RatingCounts;
}

function reviewCounts(row: ReviewCountsRow | undefined): ReviewCounts {
  const total = countOf(row?.total);
  const again = countOf(row?.again);
  const hard = countOf(row?.hard);
  const easy = countOf(row?.easy);
  const below = countOf(row?.other_below);
  const good = total - again - hard - easy - below - countOf(row?.other_above);
  return { total, successful: total - again - hard - below, ratings: { again, hard, good, easy } };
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

export async function loadStatisticsOverview(now: Date = new Date()): Promise<StatisticsOverview> {
  const database = await getBackgroundDatabase();
  // The longest read first, so it runs while the page works through an answer read before it.
  const [performance, decks, cards, counts, dates] = await Promise.all([
    database.select<DeckPerformanceRow>(DECK_PERFORMANCE, [now.toISOString()]),
    database.select<{ count: unknown }>('SELECT COUNT(*) AS count FROM decks'),
    database.select<{ count: unknown }>('SELECT COALESCE(SUM(cards), 0) AS count FROM deck_card_counts'),
    database.select<ReviewCountsRow>(REVIEW_COUNTS),
    readReviewDates(database),
  ]);
  const reviews = reviewCounts(counts[0]);
  const streaks = computeStreaks(dates, now);
  return {
    totalDecks: countOf(decks[0]?.count),
    totalCards: countOf(cards[0]?.count),
    totalReviews: reviews.total,
    accuracy: percentOf(reviews.total, reviews.successful),
    currentStreak: streaks.current,
    longestStreak: streaks.longest,
    ratings: reviews.ratings,
    decks: performance.map(toDeckPerformance),
  };
}
