import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { clearPageData, findTestHost, useTestHostLifecycle } from '../data/testing/testHost';
import { clearStudyData, insertCard, insertDeck, insertReview } from '../data/testing/seedStudyData';
import { loadFsrsInsights } from './loadFsrsInsights';
import { loadStatisticsOverview } from './loadStatisticsOverview';

const executable = findTestHost();

// Noon in Berlin; the host inherits the time zone.
const now = new Date('2025-06-15T10:00:00.000Z');

interface StoredState {
  state: number;
  stability: number;
  lastReview: string;
  lapses?: number;
  difficulty?: number;
  due: string;
}

function fsrsState({ state, stability, lastReview, lapses = 0, difficulty = 5, due }: StoredState): string {
  return JSON.stringify({
    due,
    stability,
    difficulty,
    elapsed_days: 0,
    scheduled_days: 0,
    reps: 3,
    lapses,
    learning_steps: 0,
    state,
    last_review: lastReview,
  });
}

const REVIEW = 2;
const RELEARNING = 3;

async function reviewedCard(id: string, deckId: string, state: StoredState): Promise<void> {
  await insertCard({ id, deckId, front: `Frage ${id}`, nextReviewAt: state.due, fsrsState: fsrsState(state) });
}

async function reviews(cardId: string, list: ReadonlyArray<[id: string, rating: number, reviewedAt: string]>) {
  for (const [id, rating, reviewedAt] of list) await insertReview({ id, cardId, rating, reviewedAt });
}

async function seedCollection(): Promise<void> {
  await insertDeck('bio', 'Biologie');
  await insertDeck('chem', 'Chemie');
  await insertDeck('zoo', 'Zoologie');
  await insertDeck('ana', 'Anatomie');

  // Recalled with 0.9 ten days after a review with stability 10: not a problem.
  await reviewedCard('steady', 'bio', {
    state: REVIEW,
    stability: 10,
    lastReview: '2025-06-05T10:00:00.000Z',
    due: '2025-06-16T08:00:00.000Z',
  });
  await reviews('steady', [['steady-1', 3, '2025-06-05T10:00:00.000Z']]);
  // Just rated Again: a problem even while recall is still certain.
  await reviewedCard('again-fresh', 'bio', {
    state: RELEARNING,
    stability: 5,
    lastReview: '2025-06-15T09:50:00.000Z',
    lapses: 1,
    due: '2025-06-15T10:05:00.000Z',
  });
  await reviews('again-fresh', [
    ['again-fresh-1', 3, '2025-06-10T10:00:00.000Z'],
    ['again-fresh-2', 1, '2025-06-15T09:50:00.000Z'],
  ]);
  // Fourteen days after a review with stability 1: recall has dropped to about 0.66.
  await reviewedCard('weak', 'bio', {
    state: REVIEW,
    stability: 1,
    lastReview: '2025-06-01T10:00:00.000Z',
    due: '2025-06-02T10:00:00.000Z',
  });
  await reviews('weak', [['weak-1', 3, '2025-06-01T10:00:00.000Z']]);
  // Two lapses keep a card on the list although it was last rated Good.
  await reviewedCard('lapsed-twice', 'bio', {
    state: REVIEW,
    stability: 20,
    lastReview: '2025-06-14T10:00:00.000Z',
    lapses: 2,
    due: '2025-06-21T12:00:00.000Z',
  });
  await reviews('lapsed-twice', [
    ['lapsed-1', 1, '2025-06-01T12:00:00.000Z'],
    ['lapsed-2', 1, '2025-06-07T10:00:00.000Z'],
    ['lapsed-3', 3, '2025-06-14T10:00:00.000Z'],
  ]);
  // Two reviews at the same moment: the larger review id is the newer one.
  await reviewedCard('tie-break', 'bio', {
    state: REVIEW,
    stability: 50,
    lastReview: '2025-06-13T10:00:00.000Z',
    due: '2025-06-18T10:00:00.000Z',
  });
  await reviews('tie-break', [
    ['tie-a', 3, '2025-06-13T10:00:00.000Z'],
    ['tie-b', 1, '2025-06-13T10:00:00.000Z'],
  ]);

  // Unreadable states stay out of the insights but count as due and planned today.
  await insertCard({ id: 'broken', deckId: 'chem', fsrsState: 'not json', nextReviewAt: '2025-06-10T10:00:00.000Z' });
  await insertCard({ id: 'null-state', deckId: 'chem', fsrsState: 'null' });
  await insertCard({ id: 'never', deckId: 'chem' });
  await reviewedCard('far', 'chem', {
    state: REVIEW,
    stability: 100,
    lastReview: '2025-06-14T10:00:00.000Z',
    due: '2025-06-25T10:00:00.000Z',
  });
}

describe('statistics data on the real host', () => {
  const host = useTestHostLifecycle(executable, { timeZone: 'Europe/Berlin' });

  beforeAll(() => {
    clearPageData(host());
  });

  beforeEach(async () => {
    await clearStudyData();
  });

  it('totals the collection, its ratings and streaks, and every deck by reviews then name', async () => {
    await seedCollection();
    expect(await loadStatisticsOverview(now)).toEqual({
      totalDecks: 4,
      totalCards: 9,
      totalReviews: 9,
      accuracy: 56,
      currentStreak: 3,
      longestStreak: 3,
      ratings: { again: 4, hard: 0, good: 5, easy: 0 },
      decks: [
        { id: 'bio', name: 'Biologie', cardCount: 5, reviewCount: 9, dueCount: 1, accuracy: 56 },
        { id: 'ana', name: 'Anatomie', cardCount: 0, reviewCount: 0, dueCount: 0, accuracy: 0 },
        { id: 'chem', name: 'Chemie', cardCount: 4, reviewCount: 0, dueCount: 3, accuracy: 0 },
        { id: 'zoo', name: 'Zoologie', cardCount: 0, reviewCount: 0, dueCount: 0, accuracy: 0 },
      ],
    });
  });

  it('reads an empty collection as zeros', async () => {
    expect(await loadStatisticsOverview(now)).toEqual({
      totalDecks: 0,
      totalCards: 0,
      totalReviews: 0,
      accuracy: 0,
      currentStreak: 0,
      longestStreak: 0,
      ratings: { again: 0, hard: 0, good: 0, easy: 0 },
      decks: [],
    });
  });

  it('finds the problem cards from the stored FSRS states, skipping unreadable ones', async () => {
    await seedCollection();
    const insights = await loadFsrsInsights('de-DE', 'Heute', now);
    expect(insights.reviewedCards).toBe(6);
    expect(insights.dueCards).toBe(4);
    expect(insights.problemCards).toEqual([
      { id: 'tie-break', deckName: 'Biologie', front: 'Frage tie-break', retrievability: 99, errors: 1 },
      { id: 'again-fresh', deckName: 'Biologie', front: 'Frage again-fresh', retrievability: 100, errors: 1 },
      { id: 'weak', deckName: 'Biologie', front: 'Frage weak', retrievability: 66, errors: 0 },
      { id: 'lapsed-twice', deckName: 'Biologie', front: 'Frage lapsed-twice', retrievability: 99, errors: 2 },
    ]);
  });

  it('plans the next seven days from the due moments of all cards', async () => {
    await seedCollection();
    const insights = await loadFsrsInsights('de-DE', 'Heute', now);
    expect(insights.forecast).toEqual([
      { key: '2025-06-15', label: 'Heute', count: 5 },
      { key: '2025-06-16', label: 'Mo', count: 1 },
      { key: '2025-06-17', label: 'Di', count: 0 },
      { key: '2025-06-18', label: 'Mi', count: 1 },
      { key: '2025-06-19', label: 'Do', count: 0 },
      { key: '2025-06-20', label: 'Fr', count: 0 },
      { key: '2025-06-21', label: 'Sa', count: 1 },
    ]);
  });
});
