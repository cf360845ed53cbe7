import { getBackgroundDatabase, type DatabaseReader } from '../data/database';
import { loadSettings } from '../data/settings';
import { countOf } from '../lib/countOf';
import { dueMomentBound, keptDeckDueCount } from '../lib/dueCardSql';
import { accuracyPercent, emptyWeekActivity } from './overviewFigures';
import type { ActivityDay, OverviewData, OverviewDeck } from './overviewTypes';
import { dayRangesParameter } from '../lib/reviewDays/localDayRanges';
import { REVIEW_DAYS_SOURCE, REVIEWS_ON_DAY } from '../lib/reviewDays/reviewDaySql';
import { readCurrentStreakDates } from '../lib/reviewDays/reviewDates';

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

// Per deck with cards, from its kept counts and indexes alone, so that a deck costs the same in any
// collection: the due cards as the kept never rated ones plus the regular moments below the bound (a range of the
// schedule index) plus the irregular ones SQLite judges itself (a partial index, normally empty); the next
// due moment from the first entries. The due cards of all decks add up to the due count (a card whose deck
// row is missing counts there but is not listed), the decks with cards are listed.
const CARDS_BY_DECK =
  'SELECT d.id, d.name, d.cover_path, d.cover_mime_type, g.card_count, g.due_count, ' +
  'CASE WHEN g.first_due IS NULL THEN g.first_new WHEN g.first_new IS NULL THEN g.first_due ' +
  'ELSE min(g.first_due, g.first_new) END AS next_due_at FROM (' +
  `SELECT n.deck_id, n.card_count, ${keptDeckDueCount('n', '$1')} AS due_count, ` +
  '(SELECT MIN(c.next_review_at) FROM cards c WHERE c.deck_id = n.deck_id) AS first_due, ' +
  '(SELECT MIN(c.created_at) FROM cards c WHERE c.deck_id = n.deck_id AND c.next_review_at IS NULL) AS first_new ' +
  `FROM (SELECT deck_id, cards AS card_count, new_cards, ${dueMomentBound('$1')} AS bound FROM deck_card_counts) n` +
  ') g LEFT JOIN decks d ON d.id = g.deck_id ' +
  'ORDER BY next_due_at IS NULL, next_due_at ASC, d.id ASC';

const REVIEWS_PER_DAY = `SELECT day, ${REVIEWS_ON_DAY} AS reviews FROM ${REVIEW_DAYS_SOURCE}`;

async function readWeekReviews(database: DatabaseReader, week: ActivityDay[]): Promise<Map<string, number>> {
  const rows = await database.select<{ day: string; reviews: unknown }>(REVIEWS_PER_DAY, [
    dayRangesParameter(week[0].key, week[week.length - 1].key),
  ]);
  return new Map(rows.map((row) => [row.day, countOf(row.reviews)]));
}

// From the kept counts per rating, so that they cost the same in any collection. A rating is never NULL,
// so the successful reviews are the complement of the unsuccessful ones.
const REVIEW_TOTALS =
  'SELECT COALESCE(SUM(reviews), 0) AS total, COALESCE(SUM(CASE WHEN rating < 3 THEN reviews END), 0) AS unsuccessful ' +
  'FROM review_rating_counts';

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

// The reads run side by side on the background connections.
async function readOverviewRows(database: DatabaseReader, now: Date): Promise<OverviewRows> {
  const week = emptyWeekActivity(now);
  const [decks, perDay, streak, [reviewTotals]] = await Promise.all([
    database.select<DeckRow>(CARDS_BY_DECK, [now.toISOString()]),
    readWeekReviews(database, week),
    readCurrentStreakDates(database, now),
    database.select<{ total: unknown; unsuccessful: unknown }>(REVIEW_TOTALS),
  ]);
  const total = countOf(reviewTotals?.total);
  return {
    dueCards: decks.reduce((sum, row) => sum + countOf(row.due_count), 0),
    activity: week.map((day) => ({ ...day, reviews: perDay.get(day.key) ?? 0 })),
    totals: { total, successful: total - countOf(reviewTotals?.unsuccessful) },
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
