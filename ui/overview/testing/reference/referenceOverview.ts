// The read as it stood before it was backed by indexes and day ranges: the reference the differential
// test holds the page's reads to.
import { getDatabase, type DatabaseHandle } from '../../../data/database';
import { loadSettings } from '../../../data/settings';
import { countOf } from '../../../lib/countOf';
import { currentStreakDays } from '../../../lib/currentStreak';
import { dueCardCondition } from '../../../lib/dueCardSql';
import { addLocalDays, toLocalDateKey } from '../../../lib/localDates';
import { accuracyPercent, emptyWeekActivity } from '../../overviewFigures';
import type { OverviewData, OverviewDeck } from '../../overviewTypes';

interface CountRow {
  count: unknown;
}

interface TotalsRow {
  total: unknown;
  successful: unknown;
}

interface DeckRow {
  id: string;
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

const DECKS_BY_NEXT_DUE =
  'SELECT d.id, d.name, d.cover_path, d.cover_mime_type, COUNT(c.id) AS card_count, ' +
  `SUM(CASE WHEN c.id IS NOT NULL AND ${dueCardCondition('c.next_review_at', '$1')} THEN 1 ELSE 0 END) AS due_count, ` +
  'MIN(COALESCE(c.next_review_at, c.created_at)) AS next_due_at ' +
  'FROM decks d LEFT JOIN cards c ON c.deck_id = d.id ' +
  'GROUP BY d.id, d.name, d.cover_path, d.cover_mime_type HAVING COUNT(c.id) > 0 ' +
  'ORDER BY next_due_at IS NULL, next_due_at ASC';

function toOverviewDeck(row: DeckRow): OverviewDeck {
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
  const [due] = await database.select<CountRow>(
    `SELECT COUNT(*) AS count FROM cards WHERE ${dueCardCondition('next_review_at', '$1')}`,
    [moment],
  );
  const [today] = await database.select<CountRow>(
    "SELECT COUNT(*) AS count FROM reviews WHERE date(reviewed_at, 'localtime') = date($1, 'localtime')",
    [moment],
  );
  const [totals] = await database.select<TotalsRow>(
    'SELECT COUNT(*) AS total, SUM(CASE WHEN rating >= 3 THEN 1 ELSE 0 END) AS successful FROM reviews',
  );
  const dates = await database.select<{ review_date: string }>(
    "SELECT DISTINCT date(reviewed_at, 'localtime') AS review_date FROM reviews ORDER BY review_date DESC",
  );
  const recent = await database.select<{ reviewed_at: string }>(
    'SELECT reviewed_at FROM reviews WHERE reviewed_at >= $1 ORDER BY reviewed_at ASC',
    [addLocalDays(now, -7).toISOString()],
  );
  const decks = await database.select<DeckRow>(DECKS_BY_NEXT_DUE, [moment]);
  return {
    dueCards: countOf(due?.count),
    reviewedToday: countOf(today?.count),
    totals: { total: countOf(totals?.total), successful: countOf(totals?.successful) },
    reviewDates: dates.map((row) => row.review_date),
    recentReviews: recent.map((row) => row.reviewed_at),
    decks: decks.map(toOverviewDeck),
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

export async function referenceLoadOverview(now: Date = new Date()): Promise<OverviewData> {
  const [rows, settings] = await Promise.all([getDatabase().then((database) => readOverviewRows(database, now)), loadSettings()]);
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
