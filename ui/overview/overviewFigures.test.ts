import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { currentStreakDays } from '../lib/currentStreak';
import { accuracyPercent, dailyGoalPercent, emptyWeekActivity } from './overviewFigures';

// Berlin: local dates differ from UTC dates late in the evening, and its summer time starts on 30 March 2025.
const originalTimeZone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Europe/Berlin';
});
afterAll(() => {
  process.env.TZ = originalTimeZone;
});

const noonOn15June = () => new Date('2025-06-15T10:00:00.000Z');

describe('accuracy and daily goal', () => {
  it.each([
    [0, 0, 0],
    [3, 2, 67],
    [8, 1, 13],
    [4, 4, 100],
  ])('accuracy of %i reviews with %i successful is %i', (total, successful, expected) => {
    expect(accuracyPercent(total, successful)).toBe(expected);
  });

  it.each([
    [0, 50, 0],
    [20, 50, 40],
    [60, 50, 100],
    [1, 3, 33],
    [5, 0, 0],
    [5, -2, 0],
  ])('%i reviews of a goal of %i are %i %%', (reviewed, goal, expected) => {
    expect(dailyGoalPercent(reviewed, goal)).toBe(expected);
  });
});

describe('current streak', () => {
  it.each([
    ['no review days', [], noonOn15June(), 0],
    ['today only', ['2025-06-15'], noonOn15June(), 1],
    ['yesterday and the day before, none today', ['2025-06-14', '2025-06-13'], noonOn15June(), 2],
    ['only two days ago', ['2025-06-13'], noonOn15June(), 0],
    ['a gap ends the run', ['2025-06-15', '2025-06-14', '2025-06-12', '2025-06-11'], noonOn15June(), 2],
    ['local midnight has passed while UTC is still on the 14th', ['2025-06-15'], new Date('2025-06-14T22:30:00.000Z'), 1],
    [
      'across the 23-hour day of the clock change',
      ['2025-03-29', '2025-03-30', '2025-03-31'],
      new Date('2025-03-31T10:00:00.000Z'),
      3,
    ],
  ])('%s', (_, dates, now, expected) => {
    expect(currentStreakDays(dates, now)).toBe(expected);
  });
});

describe('empty week', () => {
  it('runs from six days ago to today with German short weekdays, also just after local midnight', () => {
    const week = emptyWeekActivity(new Date('2025-06-14T22:30:00.000Z'));
    expect(week.map((day) => day.key)).toEqual([
      '2025-06-09',
      '2025-06-10',
      '2025-06-11',
      '2025-06-12',
      '2025-06-13',
      '2025-06-14',
      '2025-06-15',
    ]);
    expect(week.map((day) => day.label)).toEqual(['Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa', 'So']);
    expect(week.every((day) => day.reviews === 0)).toBe(true);
  });
});
