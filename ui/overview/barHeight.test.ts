import { describe, expect, it } from 'vitest';
import { FORECAST_BARS } from '../statistics/ForecastCard';
import { barHeights } from '../lib/barHeight';
import { LEARN_ACTIVITY_BARS } from './learn/LearnActivityChart';
import { WEEK_ACTIVITY_BARS } from './WeekActivityChart';

describe('bar heights', () => {
  it.each([
    ['overview, no reviews', WEEK_ACTIVITY_BARS, [0, 0, 0], [5, 5, 5]],
    ['overview', WEEK_ACTIVITY_BARS, [0, 10, 1, 5], [5, 100, 15, 50]],
    ['learn page, 0 and 170', LEARN_ACTIVITY_BARS, [0, 170], [4, 170]],
    ['learn page, 1 and 100', LEARN_ACTIVITY_BARS, [1, 100], [14, 170]],
    ['forecast', FORECAST_BARS, [0, 2, 4], [3, 36, 72]],
    ['forecast, a small count', FORECAST_BARS, [1, 100], [12, 72]],
  ])('%s', (_, scale, counts, expected) => {
    expect(barHeights(counts, scale)).toEqual(expected);
  });
});
