import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { getDatabase } from '../data/database';
import { clearPageData, findTestHost, useTestHostLifecycle } from '../data/testing/testHost';
import { irregularMomentCondition } from '../lib/dueCardSql';
import { loadOverview } from './loadOverview';
import { loadCalendarMonth } from './rightPanel/loadCalendarMonth';
import { listNextDueCards } from './rightPanel/listNextDueCards';
import { loadWeeklyProgress } from './rightPanel/loadWeeklyProgress';
import { loadStatisticsOverview } from '../statistics/loadStatisticsOverview';
import { UNRANGED_REVIEW } from '../lib/reviewDays/reviewDaySql';
import { clearStudyData, insertCard, insertDeck, insertReviews } from '../data/testing/seedStudyData';

const executable = findTestHost();

// Noon in Berlin. The host inherits the time zone, so SQLite's 'localtime' and the page agree;
// reviews late in the UTC evening belong to the next local day.
const now = new Date('2025-06-15T10:00:00.000Z');

async function seedReviewedCard(reviews: ReadonlyArray<readonly [number, string]>): Promise<void> {
  await insertDeck('deck', 'Deck');
  await insertCard({ id: 'card', deckId: 'deck', nextReviewAt: '2025-07-01T00:00:00.000Z' });
  await insertReviews('card', reviews);
}

// Due: never rated, or due by the second. Decks sort by their soonest card, a never-rated card by its creation.
async function seedDecks(): Promise<void> {
  await insertDeck('alpha', 'Alpha');
  await insertDeck('beta', 'Beta');
  await insertDeck('gamma', 'Gamma');
  await insertDeck('delta', 'Delta');
  await insertCard({ id: 'a-new', deckId: 'alpha', createdAt: '2025-06-01T08:00:00.000Z' });
  await insertCard({ id: 'a-past', deckId: 'alpha', nextReviewAt: '2025-06-14T10:00:00.000Z' });
  await insertCard({ id: 'a-soon', deckId: 'alpha', nextReviewAt: '2025-06-15T10:01:00.000Z' });
  await insertCard({ id: 'a-same-second', deckId: 'alpha', nextReviewAt: '2025-06-15T10:00:00.900Z' });
  await insertCard({ id: 'b-future', deckId: 'beta', front: 'Hauptstadt?', nextReviewAt: '2025-06-20T08:00:00.000Z' });
  await insertCard({ id: 'd-new-1', deckId: 'delta', createdAt: '2025-05-02T00:00:00.000Z' });
  await insertCard({ id: 'd-new-2', deckId: 'delta', createdAt: '2025-05-01T00:00:00.000Z' });
  const database = await getDatabase();
  await database.execute("UPDATE decks SET cover_path = 'deck-covers/beta.png', cover_mime_type = 'image/png' WHERE id = 'beta'");
}

describe('overview and right panel data on the real host', () => {
  const host = useTestHostLifecycle(executable, { timeZone: 'Europe/Berlin' });

  beforeAll(() => {
    clearPageData(host());
  });

  beforeEach(async () => {
    await clearStudyData();
  });

  it('reads an empty collection as zeros with the default goal', async () => {
    const overview = await loadOverview(now);
    expect(overview).toEqual({
      dueCards: 0,
      reviewedToday: 0,
      accuracy: 0,
      streakDays: 0,
      dailyGoal: 50,
      activity: expect.any(Array),
      decks: [],
    });
    expect(overview.activity.map((day) => day.reviews)).toEqual([0, 0, 0, 0, 0, 0, 0]);
  });

  it.each([
    [
      'yesterday and the day before',
      [
        [3, '2025-06-14T10:00:00.000Z'],
        [1, '2025-06-13T10:00:00.000Z'],
      ],
      0,
      2,
    ],
    ['only two days ago', [[3, '2025-06-13T10:00:00.000Z']], 0, 0],
    ['just after local midnight, still the 14th in UTC', [[3, '2025-06-14T22:30:00.000Z']], 1, 1],
    ['just before local midnight of the 14th', [[3, '2025-06-14T21:59:00.000Z']], 0, 1],
    [
      'twice today and once yesterday',
      [
        [3, '2025-06-15T09:00:00.000Z'],
        [4, '2025-06-15T06:00:00.000Z'],
        [2, '2025-06-14T07:00:00.000Z'],
      ],
      2,
      2,
    ],
  ] as const)('counts reviews today and the streak with %s', async (_, reviews, reviewedToday, streakDays) => {
    await seedReviewedCard(reviews);
    const overview = await loadOverview(now);
    expect({ reviewedToday: overview.reviewedToday, streakDays: overview.streakDays }).toEqual({ reviewedToday, streakDays });
  });

  it('sums accuracy and the seven-day activity by local date, with the stored goal', async () => {
    await seedReviewedCard([
      [3, '2025-06-15T09:00:00.000Z'],
      [1, '2025-06-14T22:30:00.000Z'],
      [4, '2025-06-14T12:00:00.000Z'],
      [2, '2025-06-13T21:59:00.000Z'],
      [3, '2025-06-08T23:00:00.000Z'],
      [3, '2025-06-08T09:00:00.000Z'],
    ]);
    const database = await getDatabase();
    await database.execute('UPDATE app_settings SET daily_goal = 20 WHERE id = 1');

    const overview = await loadOverview(now);
    expect(overview.accuracy).toBe(67);
    expect(overview.streakDays).toBe(3);
    expect(overview.dailyGoal).toBe(20);
    expect(overview.activity).toEqual([
      { key: '2025-06-09', label: 'Mo', reviews: 1 },
      { key: '2025-06-10', label: 'Di', reviews: 0 },
      { key: '2025-06-11', label: 'Mi', reviews: 0 },
      { key: '2025-06-12', label: 'Do', reviews: 0 },
      { key: '2025-06-13', label: 'Fr', reviews: 1 },
      { key: '2025-06-14', label: 'Sa', reviews: 1 },
      { key: '2025-06-15', label: 'So', reviews: 2 },
    ]);
  });

  it('counts due cards and lists the decks with cards by their soonest card', async () => {
    await seedDecks();
    const overview = await loadOverview(now);
    expect(overview.dueCards).toBe(5);
    expect(overview.decks).toEqual([
      {
        id: 'delta',
        name: 'Delta',
        cardCount: 2,
        dueCount: 2,
        nextDueAt: '2025-05-01T00:00:00.000Z',
        coverPath: null,
        coverMimeType: null,
      },
      {
        id: 'alpha',
        name: 'Alpha',
        cardCount: 4,
        dueCount: 3,
        nextDueAt: '2025-06-01T08:00:00.000Z',
        coverPath: null,
        coverMimeType: null,
      },
      {
        id: 'beta',
        name: 'Beta',
        cardCount: 1,
        dueCount: 0,
        nextDueAt: '2025-06-20T08:00:00.000Z',
        coverPath: 'deck-covers/beta.png',
        coverMimeType: 'image/png',
      },
    ]);
  });

  it('finds the cards with irregular due moments in their partial index, none of the regular ones', async () => {
    await seedDecks();
    await insertCard({ id: 'a-odd', deckId: 'alpha', nextReviewAt: '2025-06-15 10:00:00' });
    const database = await getDatabase();
    const condition = irregularMomentCondition('c.next_review_at');
    const plan = await database.select<{ detail: string }>(
      `EXPLAIN QUERY PLAN SELECT COUNT(*) FROM cards c WHERE c.deck_id = 'alpha' AND ${condition}`,
    );
    expect(plan.map((row) => row.detail).join('\n')).toContain('idx_cards_deck_irregular_due');
    const found = await database.select<{ id: string }>(`SELECT id FROM cards c WHERE ${condition} ORDER BY id`);
    expect(found.map((row) => row.id)).toEqual(['a-odd']);
  });

  // Berlin's summer time begins on 29 March 2026 at 01:00 UTC: 23:30 UTC that evening is 01:30 on the 30th.
  it("puts a review stored in SQLite's own form on the local day SQLite gives it", async () => {
    await seedReviewedCard([
      [3, '2026-03-29T08:00:00.000Z'],
      [1, '2026-03-29T21:59:00.000Z'],
      [3, '2026-03-29 23:30:00'],
      [4, '2026-03-30T06:00:00.000Z'],
      [3, '2026-03-30T09:00:00.000Z'],
      [2, '2026-03-30T10:00:00.000Z'],
      [3, '2026-03-30T11:00:00.000Z'],
    ]);
    const today = new Date('2026-03-30T12:00:00.000Z');
    const overview = await loadOverview(today);
    expect([overview.reviewedToday, overview.streakDays]).toEqual([5, 2]);
    expect(overview.activity.slice(-2).map((day) => [day.key, day.reviews])).toEqual([
      ['2026-03-29', 2],
      ['2026-03-30', 5],
    ]);
    expect((await loadWeeklyProgress('de-DE', today)).slice(-2).map((day) => [day.reviews, day.accuracy])).toEqual([
      [2, 50],
      [5, 80],
    ]);
    expect((await loadCalendarMonth(2026, 2, today)).activity).toEqual([
      { date: '2026-03-29', reviews: 2 },
      { date: '2026-03-30', reviews: 5 },
    ]);
  });

  it('leaves a review SQLite cannot date out of every day and keeps the statistics', async () => {
    await seedReviewedCard([
      [3, '2025-06-14T10:00:00.000Z'],
      [3, 'garbage'],
      [1, '2025-06-15T08:00:00.000Z'],
    ]);
    const overview = await loadOverview(now);
    expect([overview.reviewedToday, overview.streakDays, overview.accuracy]).toEqual([1, 2, 67]);
    const statistics = await loadStatisticsOverview(now);
    expect([statistics.totalReviews, statistics.currentStreak, statistics.longestStreak]).toEqual([3, 2, 2]);
    expect(await loadCalendarMonth(2025, 5, now)).toEqual({
      activity: [
        { date: '2025-06-14', reviews: 1 },
        { date: '2025-06-15', reviews: 1 },
      ],
      currentStreak: 2,
      streakDates: ['2025-06-15', '2025-06-14'],
    });
  });

  it('finds the reviews SQLite dates itself in their partial index, none of the others', async () => {
    await seedReviewedCard([
      [3, '2025-06-14T10:00:00.000Z'],
      [3, '2025-06-14 10:00:00'],
      [3, 'garbage'],
      [3, '1969-12-31T12:00:00.000Z'],
      [3, '2024-02-29T10:00:00.000Z'],
      [3, '2025-02-29T10:00:00.000Z'],
    ]);
    const database = await getDatabase();
    const plans = await Promise.all(
      [
        `SELECT date(reviewed_at, 'localtime'), COUNT(*), SUM(rating >= 3) FROM reviews WHERE ${UNRANGED_REVIEW} GROUP BY 1`,
        `SELECT COUNT(*) FROM reviews WHERE ${UNRANGED_REVIEW} AND reviewed_at >= '2025-06-13' AND reviewed_at < '2025-06-14' AND rating >= 3`,
      ].map((query) => database.select<{ detail: string }>(`EXPLAIN QUERY PLAN ${query}`)),
    );
    for (const plan of plans)
      expect(plan.map((row) => row.detail).join('\n')).toContain('COVERING INDEX idx_reviews_unranged_days');
    const found = await database.select<{ reviewed_at: string }>(
      `SELECT reviewed_at FROM reviews WHERE ${UNRANGED_REVIEW} ORDER BY reviewed_at`,
    );
    expect(found.map((row) => row.reviewed_at)).toEqual([
      '1969-12-31T12:00:00.000Z',
      '2025-02-29T10:00:00.000Z',
      '2025-06-14 10:00:00',
      'garbage',
    ]);
  });

  it.each([
    ['four, as the panel asks', 4, ['d-new-2', 'd-new-1', 'a-new', 'a-past']],
    ['five by default', undefined, ['d-new-2', 'd-new-1', 'a-new', 'a-past', 'a-same-second']],
    ['up to ten', 10, ['d-new-2', 'd-new-1', 'a-new', 'a-past', 'a-same-second', 'a-soon', 'b-future']],
  ])('lists the next due cards, %s: never rated, then due, then upcoming', async (_, limit, expected) => {
    await seedDecks();
    const cards = await listNextDueCards(limit, now);
    expect(cards.map((card) => card.id)).toEqual(expected);
  });

  it('gives each next due card its deck name, front and due moment', async () => {
    await seedDecks();
    const cards = await listNextDueCards(10, now);
    expect(cards.at(-1)).toEqual({ id: 'b-future', deckName: 'Beta', front: 'Hauptstadt?', dueAt: '2025-06-20T08:00:00.000Z' });
    expect(cards[0].dueAt).toBeNull();
  });

  it('lists no due cards without cards', async () => {
    await insertDeck('empty', 'Empty');
    expect(await listNextDueCards(4, now)).toEqual([]);
  });

  it('gives the weekly accuracy per local day, null on days without reviews', async () => {
    await seedReviewedCard([
      [3, '2025-06-15T09:00:00.000Z'],
      [4, '2025-06-15T08:00:00.000Z'],
      [1, '2025-06-15T07:00:00.000Z'],
      [3, '2025-06-14T22:30:00.000Z'],
      [1, '2025-06-12T12:00:00.000Z'],
      [3, '2025-06-08T12:00:00.000Z'],
    ]);
    const week = await loadWeeklyProgress('en-US', now);
    expect(week.map((day) => [day.key, day.label, day.accuracy, day.reviews])).toEqual([
      ['2025-06-09', 'Mon', null, 0],
      ['2025-06-10', 'Tue', null, 0],
      ['2025-06-11', 'Wed', null, 0],
      ['2025-06-12', 'Thu', 0, 1],
      ['2025-06-13', 'Fri', null, 0],
      ['2025-06-14', 'Sat', null, 0],
      ['2025-06-15', 'Sun', 75, 4],
    ]);
  });

  it.each([
    [2025, 4, []],
    [
      2025,
      5,
      [
        { date: '2025-06-01', reviews: 2 },
        { date: '2025-06-14', reviews: 1 },
        { date: '2025-06-15', reviews: 2 },
      ],
    ],
    [2025, 6, [{ date: '2025-07-01', reviews: 1 }]],
  ])('reads the calendar of %i/%i by local date, with the current streak', async (year, monthIndex, activity) => {
    await seedReviewedCard([
      [3, '2025-05-31T22:30:00.000Z'],
      [1, '2025-06-01T10:00:00.000Z'],
      [3, '2025-06-14T10:00:00.000Z'],
      [3, '2025-06-15T08:00:00.000Z'],
      [2, '2025-06-15T09:00:00.000Z'],
      [3, '2025-06-30T22:30:00.000Z'],
    ]);
    expect(await loadCalendarMonth(year, monthIndex, now)).toEqual({
      activity,
      currentStreak: 2,
      streakDates: ['2025-06-15', '2025-06-14'],
    });
  });
});
