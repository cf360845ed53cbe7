// The plain statement of the insights and its shaping (problem cards, forecast): the reference the differential
// test holds the page's insights to. The recall probability is the scheduler's; the weekday
// labels are the page's own and are tested on their own.
import { getDatabase } from '../../data/database';
import type { FsrsCard } from '../../study/fsrsCard';
import { readStoredFsrsCard } from '../../study/fsrsCard';
import { retrievabilityAt } from '../../study/fsrsScheduler';
import { count, localKey, localMidnight } from './referenceDays';

interface InsightRow {
  id: string;
  deck_name: string;
  front: string;
  fsrs_state: string | null;
  next_review_at: string | null;
  last_rating: unknown;
  again_count: unknown;
}

interface Card {
  id: string;
  deckName: string;
  front: string;
  fsrsCard: FsrsCard;
  retrievability: number;
  lastRating: number | null;
  againCount: number;
}

const CARDS_WITH_REVIEW_FACTS =
  'SELECT c.id, d.name AS deck_name, c.front, c.fsrs_state, c.next_review_at, ' +
  '(SELECT r.rating FROM reviews r WHERE r.card_id = c.id ORDER BY r.reviewed_at DESC, r.id DESC LIMIT 1) AS last_rating, ' +
  '(SELECT COUNT(*) FROM reviews r WHERE r.card_id = c.id AND r.rating = 1) AS again_count ' +
  'FROM cards c INNER JOIN decks d ON d.id = c.deck_id';

// A state that does not parse, or gives no recall probability, leaves the card out silently.
function readCard(row: InsightRow, moment: Date): Card | null {
  if (row.fsrs_state === null || row.fsrs_state === '') return null;
  try {
    const fsrsCard = readStoredFsrsCard(row.fsrs_state);
    if (fsrsCard === null) return null;
    const retrievability = retrievabilityAt(fsrsCard, moment);
    if (!Number.isFinite(retrievability)) return null;
    const lastRating = row.last_rating === null || row.last_rating === undefined ? null : Number(row.last_rating);
    return {
      id: row.id,
      deckName: row.deck_name,
      front: row.front,
      fsrsCard,
      retrievability,
      lastRating,
      againCount: count(row.again_count),
    };
  } catch {
    return null;
  }
}

function problemCards(cards: readonly Card[]) {
  const lastAgain = (card: Card) => (card.lastRating === 1 ? 1 : 0);
  return cards
    .filter((card) => card.lastRating === 1 || card.retrievability < 0.8 || card.fsrsCard.lapses >= 2)
    .sort(
      (left, right) =>
        lastAgain(right) - lastAgain(left) ||
        left.retrievability - right.retrievability ||
        right.againCount - left.againCount ||
        right.fsrsCard.difficulty - left.fsrsCard.difficulty,
    )
    .slice(0, 5)
    .map((card) => ({
      id: card.id,
      deckName: card.deckName,
      front: card.front,
      retrievability: Math.round(card.retrievability * 100),
      errors: card.againCount,
    }));
}

function forecast(dueMoments: ReadonlyArray<string | null>, moment: Date) {
  const days = Array.from({ length: 7 }, (_, index) => ({ key: localKey(localMidnight(moment, index)), count: 0 }));
  for (const dueAt of dueMoments) {
    const due = dueAt === null ? null : new Date(dueAt);
    const day = due === null || due.getTime() < moment.getTime() ? days[0] : days.find((entry) => entry.key === localKey(due));
    if (day) day.count += 1;
  }
  return days;
}

export async function referenceLoadFsrsInsights(now: Date) {
  const database = await getDatabase();
  const rows = await database.select<InsightRow>(CARDS_WITH_REVIEW_FACTS);
  const cards = rows.flatMap((row) => readCard(row, now) ?? []);
  const dueMoments = rows.map((row) => row.next_review_at ?? null);
  return {
    reviewedCards: cards.length,
    dueCards: dueMoments.filter((dueAt) => dueAt === null || new Date(dueAt).getTime() <= now.getTime()).length,
    problemCards: problemCards(cards),
    forecast: forecast(dueMoments, now),
  };
}
