import { type DatabaseReader, getBackgroundDatabase } from '../data/database';
import { countOf } from '../lib/countOf';
import { readStoredFsrsCard } from '../study/fsrsCard';
import { retrievabilityAt } from '../study/fsrsScheduler';
import { buildForecast } from './buildForecast';
import { readInsightFacts, type SentCard } from './insightFacts';
import { type InsightFacts, problemCandidates, type RecallFacts, rankProblemCards, toProblemCard } from './problemCards';
import type { FsrsInsights, ProblemCard } from './statisticsTypes';

interface AgainCountRow {
  k: number;
  a: unknown;
}

interface ShownCardRow {
  k: number;
  id: string;
  deck_name: string;
  front: string;
}

// Again counts are read for the cards that can rank among the problem cards, texts for the shown ones.
const AGAIN_COUNTS =
  'SELECT c.rowid AS k, (SELECT COUNT(*) FROM reviews r WHERE r.card_id = c.id AND r.rating = 1) AS a ' +
  'FROM cards c WHERE c.rowid IN (SELECT value FROM json_each($1))';

const SHOWN_CARDS =
  'SELECT c.rowid AS k, c.id, d.name AS deck_name, c.front FROM cards c INNER JOIN decks d ON d.id = c.deck_id ' +
  'WHERE c.rowid IN (SELECT value FROM json_each($1))';

type RecallCard = RecallFacts & { key: number };
type RankedCard = InsightFacts & { key: number };

// A state that cannot be read, or gives no recall probability, leaves the card out of the insights silently.
function readRecallFacts(row: SentCard, moment: Date): RecallCard | null {
  if (row.state === null || row.state === '') return null;
  try {
    const fsrsCard = readStoredFsrsCard(row.state);
    if (fsrsCard === null) return null;
    const retrievability = retrievabilityAt(fsrsCard, moment);
    if (!Number.isFinite(retrievability)) return null;
    return {
      key: row.key,
      fsrsCard,
      retrievability,
      lastRating: row.lastRating === null || row.lastRating === undefined ? null : Number(row.lastRating),
    };
  } catch {
    return null;
  }
}

function keysOf(cards: ReadonlyArray<{ key: number }>): string {
  return JSON.stringify(cards.map((card) => card.key));
}

async function withAgainCounts(database: DatabaseReader, candidates: readonly RecallCard[]): Promise<RankedCard[]> {
  if (candidates.length === 0) return [];
  const rows = await database.select<AgainCountRow>(AGAIN_COUNTS, [keysOf(candidates)]);
  const byKey = new Map(rows.map((row) => [Number(row.k), countOf(row.a)]));
  return candidates.map((card) => ({ ...card, againCount: byKey.get(card.key) ?? 0 }));
}

// A card removed between the reads is left out of the list.
async function withTexts(database: DatabaseReader, ranked: readonly RankedCard[]): Promise<ProblemCard[]> {
  if (ranked.length === 0) return [];
  const rows = await database.select<ShownCardRow>(SHOWN_CARDS, [keysOf(ranked)]);
  const byKey = new Map(rows.map((row) => [Number(row.k), row]));
  return ranked.flatMap((card) => {
    const row = byKey.get(card.key);
    return row ? [toProblemCard({ ...card, id: row.id, deckName: row.deck_name, front: row.front })] : [];
  });
}

function isDueAt(nextReviewAt: string | null, moment: Date): boolean {
  return nextReviewAt === null || new Date(nextReviewAt).getTime() <= moment.getTime();
}

// The moment is taken once, before the read, unless the caller fixes it.
export async function loadFsrsInsights(locale: string, todayLabel: string, now?: Date): Promise<FsrsInsights> {
  const database = await getBackgroundDatabase();
  const moment = now ?? new Date();
  const facts = await readInsightFacts(database, moment);
  const cards = facts.sent.flatMap((row) => (row.exact ? (readRecallFacts(row, moment) ?? []) : []));
  const ranked = rankProblemCards(await withAgainCounts(database, problemCandidates(cards)));
  const dated = [
    ...facts.sent.flatMap((row) => (row.nextReviewAt === null ? [] : [{ nextReviewAt: row.nextReviewAt }])),
    ...facts.dueSoon.map((dueMs) => ({ nextReviewAt: new Date(dueMs).toISOString() })),
  ];
  const forecast = buildForecast(dated, moment, locale, todayLabel);
  forecast[0].count += facts.overdue;
  return {
    reviewedCards: facts.reviewed + cards.length,
    dueCards: facts.overdue + dated.filter((row) => isDueAt(row.nextReviewAt, moment)).length,
    problemCards: await withTexts(database, ranked),
    forecast,
  };
}
