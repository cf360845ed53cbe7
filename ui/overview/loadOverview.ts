import { getBackgroundDatabase, type DatabaseHandle } from '../data/database';
import { loadSettings } from '../data/settings';
import { countOf } from './countOf';
import { currentStreakDays } from './currentStreak';
import { dueCardCondition } from './dueCardSql';
import { addLocalDays, toLocalDateKey } from './localDates';
import { accuracyPercent, emptyWeekActivity } from './overviewFigures';
import type { OverviewData, OverviewDeck } from './overviewTypes';
import { localDayRange } from './reviewDays/localDayRanges';
import { readReviewDates } from './reviewDays/reviewDates';

interface CountRow {
  count: unknown;
}

interface DeckRow {
  id: string | null;
  name: string;
  cover_path: string | null;
  cover_mime_type: string | null;
  card_count: unknown;
  due_count: unknown;
  next_due_at: string | null;
}

interface OverviewRows {
  dueCards: number;
  reviewedToday: number;
  totals: { total: number; successful: number };
  reviewDates: string[];
  recentReviews: string[];
  decks: OverviewDeck[];
}

// One pass over the cards, grouped by deck from an index: the due cards of all decks add up to the due
// count (a card whose deck row is missing counts there but is not listed), the decks with cards are listed.
const CARDS_BY_DECK =
  'SELECT d.id, d.name, d.cover_path, d.cover_mime_type, g.card_count, g.due_count, g.next_due_at ' +
  'FROM (SELECT deck_id, COUNT(*) AS card_count, ' +
  `SUM(CASE WHEN ${dueCardCondition('next_review_at', '$1')} THEN 1 ELSE 0 END) AS due_count, ` +
  'MIN(COALESCE(next_review_at, created_at)) AS next_due_at FROM cards GROUP BY deck_id) g ' +
  'LEFT JOIN decks d ON d.id = g.deck_id ' +
  'ORDER BY g.next_due_at IS NULL, g.next_due_at ASC, d.id ASC';

// The complement of the unsuccessful reviews: a rating is never NULL, so every review is one or the other.
const REVIEW_TOTALS =
  'SELECT (SELECT COUNT(*) FROM reviews) AS total, (SELECT COUNT(*) FROM reviews WHERE rating < 3) AS unsuccessful';

const REVIEWS_BETWEEN = 'SELECT COUNT(*) AS count FROM reviews WHERE reviewed_at >= $1 AND reviewed_at < $2';

function toOverviewDeck(row: DeckRow & { id: string }): OverviewDeck {
  return {
    id: row.id,
    name: row.name,
    cardCount: countOf(row.card_count),
    dueCount: countOf(row.due_count),
    nextDueAt: row.next_due_at ?? null,
    coverPath: row.cover_path ?? null,
    coverMimeType: row.cover_mime_type ?? null,
  };
}

// One after another on the shared connection.
async function readOverviewRows(database: DatabaseHandle, now: Date): Promise<OverviewRows> {
  const moment = now.toISOString();
  const today = localDayRange(toLocalDateKey(now));
  const decks = await database.select<DeckRow>(CARDS_BY_DECK, [moment]);
  const [reviewedToday] = await database.select<CountRow>(REVIEWS_BETWEEN, [today.start, today.end]);
  const [totals] = await database.select<{ total: unknown; unsuccessful: unknown }>(REVIEW_TOTALS);
  const reviewDates = await readReviewDates(database);
  const recent = await database.select<{ reviewed_at: string }>(
    'SELECT reviewed_at FROM reviews WHERE reviewed_at >= $1 ORDER BY reviewed_at ASC',
    [addLocalDays(now, -7).toISOString()],
  );
  const total = countOf(totals?.total);
  return {
    dueCards: decks.reduce((sum, row) => sum + countOf(row.due_count), 0),
    reviewedToday: countOf(reviewedToday?.count),
    totals: { total, successful: total - countOf(totals?.unsuccessful) },
    reviewDates,
    recentReviews: recent.map((row) => row.reviewed_at),
    decks: decks.filter((row): row is DeckRow & { id: string } => row.id !== null).map(toOverviewDeck),
  };
}

function weekActivity(recentReviews: readonly string[], now: Date) {
  const activity = emptyWeekActivity(now);
  const byKey = new Map(activity.map((day) => [day.key, day]));
  for (const reviewedAt of recentReviews) {
    const day = byKey.get(toLocalDateKey(new Date(reviewedAt)));
    if (day) day.reviews += 1;
  }
  return activity;
}

export async function loadOverview(now: Date = new Date()): Promise<OverviewData> {
  const [rows, settings] = await Promise.all([getBackgroundDatabase().then((database) => readOverviewRows(database, now)), loadSettings()]);
  return {
    dueCards: rows.dueCards,
    reviewedToday: rows.reviewedToday,
    accuracy: accuracyPercent(rows.totals.total, rows.totals.successful),
    streakDays: currentStreakDays(rows.reviewDates, now),
    dailyGoal: settings.dailyGoal,
    activity: weekActivity(rows.recentReviews, now),
    decks: rows.decks,
  };
}
