// The read as it stood before the problem cards' texts were read for the shown cards only: the reference
// the differential test holds the page's insights to.
import { getDatabase } from '../../../data/database';
import { countOf } from '../../../lib/countOf';
import { parseFsrsCard } from '../../../study/fsrsCard';
import { retrievabilityAt } from '../../../study/fsrsScheduler';
import { buildForecast } from '../../../statistics/buildForecast';
import { type InsightCard, selectProblemCards } from '../../../statistics/problemCards';
import type { FsrsInsights } from '../../../statistics/statisticsTypes';

interface InsightRow {
  id: string;
  deck_name: string;
  front: string;
  fsrs_state: string | null;
  next_review_at: string | null;
  last_rating: unknown;
  again_count: unknown;
}

const CARDS_WITH_REVIEW_FACTS =
  'SELECT c.id, d.name AS deck_name, c.front, c.fsrs_state, c.next_review_at, ' +
  '(SELECT r.rating FROM reviews r WHERE r.card_id = c.id ORDER BY r.reviewed_at DESC, r.id DESC LIMIT 1) AS last_rating, ' +
  '(SELECT COUNT(*) FROM reviews r WHERE r.card_id = c.id AND r.rating = 1) AS again_count ' +
  'FROM cards c INNER JOIN decks d ON d.id = c.deck_id';

// A state that cannot be read, or gives no recall probability, leaves the card out of the insights silently.
function readInsightCard(row: InsightRow, moment: Date): InsightCard | null {
  if (row.fsrs_state === null || row.fsrs_state === '') return null;
  try {
    const fsrsCard = parseFsrsCard(row.fsrs_state, moment);
    const retrievability = retrievabilityAt(fsrsCard, moment);
    if (!Number.isFinite(retrievability)) return null;
    return {
      id: row.id,
      deckName: row.deck_name,
      front: row.front,
      fsrsCard,
      retrievability,
      lastRating: row.last_rating === null || row.last_rating === undefined ? null : Number(row.last_rating),
      againCount: countOf(row.again_count),
    };
  } catch {
    return null;
  }
}

function isDueAt(nextReviewAt: string | null, moment: Date): boolean {
  return nextReviewAt === null || new Date(nextReviewAt).getTime() <= moment.getTime();
}

// The moment is taken once, after the read, unless the caller fixes it.
export async function referenceLoadFsrsInsights(locale: string, todayLabel: string, now?: Date): Promise<FsrsInsights> {
  const database = await getDatabase();
  const rows = await database.select<InsightRow>(CARDS_WITH_REVIEW_FACTS);
  const moment = now ?? new Date();
  const cards = rows.flatMap((row) => readInsightCard(row, moment) ?? []);
  const nextReviews = rows.map((row) => ({ nextReviewAt: row.next_review_at ?? null }));
  return {
    reviewedCards: cards.length,
    dueCards: nextReviews.filter((row) => isDueAt(row.nextReviewAt, moment)).length,
    problemCards: selectProblemCards(cards),
    forecast: buildForecast(nextReviews, moment, locale, todayLabel),
  };
}
