import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createEmptyFsrsCard, type FsrsCard, FsrsState } from '../study/fsrsCard';
import { buildForecast, busiestForecastDay } from './buildForecast';
import { computeStreaks } from './computeStreaks';
import { deckHealthStatus } from './deckHealthStatus';
import { percentOf } from './percentOf';
import { type InsightCard, problemCandidates, rankProblemCards, selectProblemCards } from './problemCards';
import { ratingRingGradient, ratingShares } from './ratingShares';
import type { ForecastDay } from './statisticsTypes';

const originalTimeZone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Europe/Berlin';
});
afterAll(() => {
  process.env.TZ = originalTimeZone;
});

const now = new Date('2025-06-15T10:00:00.000Z');

describe('streaks', () => {
  it.each([
    ['no review days', [], { current: 0, longest: 0 }],
    ['a single day long ago', ['2025-05-01'], { current: 0, longest: 1 }],
    ['the 1st, 2nd and 4th', ['2025-06-01', '2025-06-02', '2025-06-04'], { current: 0, longest: 2 }],
    ['a run through the 23-hour day of the clock change', ['2025-03-29', '2025-03-30', '2025-03-31'], { current: 0, longest: 3 }],
    ['a run through the 25-hour day of the clock change', ['2024-10-26', '2024-10-27', '2024-10-28'], { current: 0, longest: 3 }],
    [
      'a current run shorter than the record',
      ['2025-06-01', '2025-06-02', '2025-06-03', '2025-06-14', '2025-06-15'],
      { current: 2, longest: 3 },
    ],
    ['a run ending yesterday is still current', ['2025-06-13', '2025-06-14'], { current: 2, longest: 2 }],
  ])('%s', (_, dates, expected) => {
    expect(computeStreaks(dates, now)).toEqual(expected);
  });

  it.each([
    [0, 0, 0],
    [40, 30, 75],
    [3, 1, 33],
  ])('%i reviews with %i successful are %i %%', (total, part, expected) => {
    expect(percentOf(total, part)).toBe(expected);
  });
});

function insightCard(
  id: string,
  facts: { r: number; last?: number | null; again?: number; lapses?: number; difficulty?: number },
): InsightCard {
  const fsrsCard: FsrsCard = {
    ...createEmptyFsrsCard(now),
    state: FsrsState.Review,
    lapses: facts.lapses ?? 0,
    difficulty: facts.difficulty ?? 5,
  };
  return {
    id,
    deckName: 'Deck',
    front: `front ${id}`,
    fsrsCard,
    retrievability: facts.r,
    lastRating: facts.last ?? 3,
    againCount: facts.again ?? 0,
  };
}

describe('problem cards', () => {
  it('keeps cards last rated Again, below 0.8 recall or with two lapses, most urgent first', () => {
    const cards = [
      insightCard('good-recall', { r: 0.9 }),
      insightCard('low-recall', { r: 0.5 }),
      insightCard('last-again', { r: 0.95, last: 1, again: 1 }),
      insightCard('two-lapses', { r: 0.9, lapses: 2 }),
      insightCard('one-lapse', { r: 0.85, lapses: 1 }),
      insightCard('never-reviewed-row', { r: 0.79, last: null }),
    ];
    expect(selectProblemCards(cards).map((card) => card.id)).toEqual([
      'last-again',
      'low-recall',
      'never-reviewed-row',
      'two-lapses',
    ]);
  });

  it('orders equal recall by Again count, then by difficulty, and keeps five', () => {
    const cards = [
      insightCard('easy-few', { r: 0.6, again: 1, difficulty: 3 }),
      insightCard('hard-few', { r: 0.6, again: 1, difficulty: 8 }),
      insightCard('many', { r: 0.6, again: 3, difficulty: 1 }),
      insightCard('lowest', { r: 0.2 }),
      insightCard('higher', { r: 0.7 }),
      insightCard('highest', { r: 0.75 }),
    ];
    expect(selectProblemCards(cards).map((card) => card.id)).toEqual(['lowest', 'many', 'hard-few', 'easy-few', 'higher']);
  });

  it('ranks the same five from the candidates, read before the Again counts, as from every card', () => {
    // Few distinct values, so ties in recall straddle the fifth place.
    let seed = 7;
    const next = (modulo: number) => {
      seed = (seed * 48271) % 2147483647;
      return seed % modulo;
    };
    for (let round = 0; round < 200; round += 1) {
      const cards = Array.from({ length: 3 + next(40) }, (_, index) =>
        insightCard(`c${index}`, {
          r: [0.3, 0.5, 0.5, 0.79, 0.9][next(5)],
          last: [1, 3, null][next(3)],
          again: next(3),
          lapses: next(3),
          difficulty: next(3),
        }),
      );
      const candidates = problemCandidates(cards);
      expect(candidates.length).toBeLessThanOrEqual(cards.length);
      expect(rankProblemCards(candidates)).toEqual(rankProblemCards(cards));
    }
  });

  it('reports recall as a whole percent and the Again count as errors', () => {
    const [card] = selectProblemCards([insightCard('c', { r: 0.12345, again: 4 })]);
    expect(card).toEqual({ id: 'c', deckName: 'Deck', front: 'front c', retrievability: 12, errors: 4 });
  });
});

describe('forecast', () => {
  const rows = [
    null,
    '2025-06-10T08:00:00.000Z',
    '2025-06-15T20:00:00.000Z',
    '2025-06-15T22:30:00.000Z',
    '2025-06-16T09:00:00.000Z',
    '2025-06-21T12:00:00.000Z',
    '2025-06-21T22:30:00.000Z',
    '2025-06-25T10:00:00.000Z',
  ].map((nextReviewAt) => ({ nextReviewAt }));

  it('puts overdue and never-rated cards on today and counts by local date up to six days ahead', () => {
    const forecast = buildForecast(rows, now, 'de-DE', 'Heute');
    expect(forecast.map((day) => [day.key, day.label, day.count])).toEqual([
      ['2025-06-15', 'Heute', 3],
      ['2025-06-16', 'Mo', 2],
      ['2025-06-17', 'Di', 0],
      ['2025-06-18', 'Mi', 0],
      ['2025-06-19', 'Do', 0],
      ['2025-06-20', 'Fr', 0],
      ['2025-06-21', 'Sa', 1],
    ]);
  });

  it('names the days in the interface language', () => {
    expect(buildForecast([], now, 'en-US', 'Today').map((day) => day.label)).toEqual([
      'Today',
      'Mon',
      'Tue',
      'Wed',
      'Thu',
      'Fri',
      'Sat',
    ]);
  });

  const day = (label: string, count: number): ForecastDay => ({ key: label, label, count });
  it.each([
    ['nothing planned', [day('a', 0), day('b', 0)], null],
    ['the earliest of equal maxima', [day('a', 1), day('b', 4), day('c', 4)], 'b'],
    ['a single busy day', [day('a', 0), day('b', 0), day('c', 1)], 'c'],
  ])('busiest day with %s', (_, forecast, expected) => {
    expect(busiestForecastDay(forecast)?.label ?? null).toBe(expected);
  });
});

describe('rating distribution', () => {
  it.each([
    [
      { again: 10, hard: 0, good: 0, easy: 30 },
      { again: 25, hard: 0, good: 0, easy: 75 },
      'conic-gradient(var(--danger) 0% 25%, var(--warning) 25% 25%, var(--brand) 25% 25%, var(--success) 25% 100%)',
    ],
    [
      { again: 1, hard: 1, good: 1, easy: 0 },
      { again: 33, hard: 33, good: 33, easy: 0 },
      'conic-gradient(var(--danger) 0% 33%, var(--warning) 33% 66%, var(--brand) 66% 99%, var(--success) 99% 100%)',
    ],
    [
      { again: 0, hard: 0, good: 0, easy: 0 },
      { again: 0, hard: 0, good: 0, easy: 0 },
      'conic-gradient(var(--danger) 0% 0%, var(--warning) 0% 0%, var(--brand) 0% 0%, var(--success) 0% 100%)',
    ],
  ])('%j', (ratings, shares, gradient) => {
    expect(ratingShares(ratings)).toEqual(shares);
    expect(ratingRingGradient(ratingShares(ratings))).toBe(gradient);
  });
});

describe('deck health', () => {
  it.each([
    ['no reviews', { reviewCount: 0, accuracy: 0, dueCount: 3 }, 'new'],
    ['90 % with one due card', { reviewCount: 10, accuracy: 90, dueCount: 1 }, 'okay'],
    ['90 % with nothing due', { reviewCount: 10, accuracy: 90, dueCount: 0 }, 'stable'],
    ['85 % with nothing due', { reviewCount: 20, accuracy: 85, dueCount: 0 }, 'stable'],
    ['70 %', { reviewCount: 10, accuracy: 70, dueCount: 4 }, 'okay'],
    ['60 %', { reviewCount: 10, accuracy: 60, dueCount: 0 }, 'attention'],
  ])('%s', (_, deck, expected) => {
    expect(deckHealthStatus(deck)).toBe(expected);
  });
});
