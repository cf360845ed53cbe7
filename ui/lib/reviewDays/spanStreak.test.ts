import { describe, expect, it } from 'vitest';
import { streakFromSpans, type StreakSpans } from './spanStreak';

const now = new Date(2025, 9, 26, 13);

const spans = (...ranges: [string, string][]) => ranges.map(([firstKey, lastKey]) => ({ firstKey, lastKey }));
const daysBack = (from: number, count: number) =>
  Array.from({ length: count }, (_, index) => `2025-10-${String(from - index).padStart(2, '0')}`);

describe('the current streak from the spans of review moments', () => {
  it.each<[string, StreakSpans, string[] | null]>([
    ['one span up to today', { spans: spans(['2025-10-20', '2025-10-26']), cut: true, unrangedDays: new Set() }, daysBack(26, 7)],
    [
      'a span that reaches past today',
      { spans: spans(['2025-10-24', '2025-11-03']), cut: false, unrangedDays: new Set() },
      daysBack(26, 3),
    ],
    [
      'a span up to yesterday',
      { spans: spans(['2025-10-20', '2025-10-25']), cut: true, unrangedDays: new Set() },
      daysBack(25, 6),
    ],
    [
      'a span up to the day before yesterday',
      { spans: spans(['2025-10-20', '2025-10-24']), cut: false, unrangedDays: new Set() },
      [],
    ],
    [
      'spans on neighbouring days',
      {
        spans: spans(['2025-10-24', '2025-10-26'], ['2025-10-23', '2025-10-23'], ['2025-10-20', '2025-10-22']),
        cut: false,
        unrangedDays: new Set(),
      },
      daysBack(26, 7),
    ],
    [
      'spans with a day between them',
      { spans: spans(['2025-10-25', '2025-10-26'], ['2025-10-20', '2025-10-23']), cut: true, unrangedDays: new Set() },
      daysBack(26, 2),
    ],
    [
      'a day of unranged reviews between two spans',
      {
        spans: spans(['2025-10-24', '2025-10-26'], ['2025-10-20', '2025-10-22']),
        cut: true,
        unrangedDays: new Set(['2025-10-23']),
      },
      daysBack(26, 7),
    ],
    [
      'unranged reviews today only',
      { spans: spans(['2025-10-01', '2025-10-20']), cut: false, unrangedDays: new Set(['2025-10-26']) },
      daysBack(26, 1),
    ],
    [
      'unranged days before the oldest span',
      { spans: spans(['2025-10-25', '2025-10-26']), cut: false, unrangedDays: new Set(['2025-10-24', '2025-10-23']) },
      daysBack(26, 4),
    ],
    // Older spans were not listed, so the run may go on into them.
    [
      'unranged days before the oldest listed span',
      { spans: spans(['2025-10-25', '2025-10-26']), cut: true, unrangedDays: new Set(['2025-10-24']) },
      null,
    ],
    ['no reviews', { spans: [], cut: false, unrangedDays: new Set() }, []],
  ])('%s', (_, read, streak) => {
    expect(streakFromSpans(read, now)).toEqual(streak);
  });
});
