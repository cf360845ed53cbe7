import { getBackgroundDatabase, type DatabaseHandle } from '../data/database';
import { loadSettings } from '../data/settings';
import { countOf } from '../lib/countOf';
import { dueCardCondition } from '../lib/dueCardSql';
import { accuracyPercent, emptyWeekActivity } from './overviewFigures';
import type { ActivityDay, OverviewData, OverviewDeck } from './overviewTypes';
import { localDayRanges } from '../lib/reviewDays/localDayRanges';
import {
  countReviewsPerDay,
  FIRST_STREAK_PROBE,
  firstProbedDay,
  readCurrentStreakDates,
  streakWithin,
} from '../lib/reviewDays/reviewDates';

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
  activity: ActivityDay[];
  totals: { total: number; successful: number };
  streakDays: number;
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
  const decks = await database.select<DeckRow>(CARDS_BY_DECK, [now.toISOString()]);
  const week = emptyWeekActivity(now);
  // One read of the recent days' counts serves the week and, mostly, the streak.
  const firstKey = firstProbedDay(now, FIRST_STREAK_PROBE);
  const perDay = await countReviewsPerDay(database, localDayRanges(firstKey, week[week.length - 1].key));
  const [totals] = await database.select<{ total: unknown; unsuccessful: unknown }>(REVIEW_TOTALS);
  const reviewDays = [...perDay].filter(([, count]) => count > 0).map(([day]) => day);
  const streak = streakWithin(reviewDays, firstKey, now) ?? (await readCurrentStreakDates(database, now, 4 * FIRST_STREAK_PROBE));
  const total = countOf(totals?.total);
  return {
    dueCards: decks.reduce((sum, row) => sum + countOf(row.due_count), 0),
    activity: week.map((day) => ({ ...day, reviews: perDay.get(day.key) ?? 0 })),
    totals: { total, successful: total - countOf(totals?.unsuccessful) },
    streakDays: streak.length,
    decks: decks.filter((row): row is DeckRow & { id: string } => row.id !== null).map(toOverviewDeck),
  };
}

export async function loadOverview(now: Date = new Date()): Promise<OverviewData> {
  const [rows, settings] = await Promise.all([
    getBackgroundDatabase().then((database) => readOverviewRows(database, now)),
    loadSettings(),
  ]);
  return {
    dueCards: rows.dueCards,
    reviewedToday: rows.activity[rows.activity.length - 1].reviews,
    accuracy: accuracyPercent(rows.totals.total, rows.totals.successful),
    streakDays: rows.streakDays,
    dailyGoal: settings.dailyGoal,
    activity: rows.activity,
    decks: rows.decks,
  };
}
