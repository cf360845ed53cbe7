// The plain statements of the overview, one after another, and its shaping: the reference the differential
// test holds the page's reads to. The weekday labels are the page's own and are tested on their own.
import { getDatabase } from '../../data/database';
import { loadSettings } from '../../data/settings';
import { count, currentStreak, datedOnly, DUE, localKey, localMidnight, percent } from './referenceDays';

interface DeckRow {
  id: string;
  name: string;
  cover_path: string | null;
  cover_mime_type: string | null;
  card_count: unknown;
  due_count: unknown;
  next_due_at: string | null;
}

const DECKS_BY_NEXT_DUE =
  'SELECT d.id, d.name, d.cover_path, d.cover_mime_type, COUNT(c.id) AS card_count, ' +
  `SUM(CASE WHEN c.id IS NOT NULL AND ${DUE('c.next_review_at', '$1')} THEN 1 ELSE 0 END) AS due_count, ` +
  'MIN(COALESCE(c.next_review_at, c.created_at)) AS next_due_at ' +
  'FROM decks d LEFT JOIN cards c ON c.deck_id = d.id ' +
  'GROUP BY d.id, d.name, d.cover_path, d.cover_mime_type HAVING COUNT(c.id) > 0 ' +
  'ORDER BY next_due_at IS NULL, next_due_at ASC';

// The plain statement reads the week's reviews by a text bound and dates them in the page, which misplaces reviews stored in
// another form than the page writes; the week's days are those of SQLite's date(…, 'localtime') like every other
// day of the overview.
const REVIEWS_PER_DAY_BETWEEN =
  "SELECT date(reviewed_at, 'localtime') AS review_date, COUNT(*) AS reviews FROM reviews " +
  "WHERE date(reviewed_at, 'localtime') BETWEEN $1 AND $2 GROUP BY review_date";

export async function referenceLoadOverview(now: Date) {
  const database = await getDatabase();
  const moment = now.toISOString();
  const settings = loadSettings();
  const [due] = await database.select<{ count: unknown }>(
    `SELECT COUNT(*) AS count FROM cards WHERE ${DUE('next_review_at', '$1')}`,
    [moment],
  );
  const [today] = await database.select<{ count: unknown }>(
    "SELECT COUNT(*) AS count FROM reviews WHERE date(reviewed_at, 'localtime') = date($1, 'localtime')",
    [moment],
  );
  const [totals] = await database.select<{ total: unknown; successful: unknown }>(
    'SELECT COUNT(*) AS total, SUM(CASE WHEN rating >= 3 THEN 1 ELSE 0 END) AS successful FROM reviews',
  );
  const dates = await database.select<{ review_date: string | null }>(
    "SELECT DISTINCT date(reviewed_at, 'localtime') AS review_date FROM reviews ORDER BY review_date DESC",
  );
  const week = Array.from({ length: 7 }, (_, index) => localKey(localMidnight(now, index - 6)));
  const perDay = await database.select<{ review_date: string; reviews: unknown }>(REVIEWS_PER_DAY_BETWEEN, [week[0], week[6]]);
  const decks = await database.select<DeckRow>(DECKS_BY_NEXT_DUE, [moment]);
  const byDay = new Map(perDay.map((row) => [row.review_date, count(row.reviews)]));
  return {
    dueCards: count(due?.count),
    reviewedToday: count(today?.count),
    accuracy: percent(count(totals?.total), count(totals?.successful)),
    streakDays: currentStreak(datedOnly(dates), now).length,
    dailyGoal: (await settings).dailyGoal,
    activity: week.map((key) => ({ key, reviews: byDay.get(key) ?? 0 })),
    decks: decks.map((row) => ({
      id: row.id,
      name: row.name,
      cardCount: count(row.card_count),
      dueCount: count(row.due_count),
      nextDueAt: row.next_due_at ?? null,
      coverPath: row.cover_path ?? null,
      coverMimeType: row.cover_mime_type ?? null,
    })),
  };
}
