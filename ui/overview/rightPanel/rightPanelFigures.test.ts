import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { calendarCells, calendarMonthTitle, shiftMonth } from './calendarGrid';
import { emptyProgressWeek, progressLocale, type ProgressDay } from './loadWeeklyProgress';
import { latestAccuracy, progressAreaPath, progressLinePath, progressPoints } from './progressChartPath';
import { dueTone, relativeDueTime } from './relativeDueTime';

const originalTimeZone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Europe/Berlin';
});
afterAll(() => {
  process.env.TZ = originalTimeZone;
});

const now = new Date('2025-06-15T10:00:00.000Z');
const after = (ms: number) => new Date(now.getTime() + ms).toISOString();
const MINUTE = 60_000;
const HOUR = 60 * MINUTE;

describe('relative due time of the due list', () => {
  it.each([
    ['never rated', null, { key: 'right.now' }],
    ['overdue', after(-HOUR), { key: 'right.now' }],
    ['at the load time', after(0), { key: 'right.now' }],
    ['90 seconds ahead', after(90_000), { key: 'right.inMinutes', count: 2 }],
    ['60 minutes ahead', after(HOUR), { key: 'right.inHours', count: 1 }],
    ['23 hours 30 minutes ahead', after(23.5 * HOUR), { key: 'right.inDayOne' }],
    ['three days ahead', after(72 * HOUR), { key: 'right.inDays', count: 3 }],
  ])('%s', (_, dueAt, expected) => {
    expect(relativeDueTime(dueAt, now)).toEqual(expected);
  });

  it.each([
    ['never rated', null, 'accent'],
    ['overdue', after(-MINUTE), 'danger'],
    ['due now', after(0), 'danger'],
    ['within the hour', after(30 * MINUTE), 'warning'],
    ['exactly one hour ahead', after(HOUR), 'warning'],
    ['later', after(HOUR + 1000), 'info'],
  ])('dot of a card %s', (_, dueAt, expected) => {
    expect(dueTone(dueAt, now)).toBe(expected);
  });
});

function week(accuracies: Array<number | null>): ProgressDay[] {
  return accuracies.map((accuracy, index) => ({
    key: `2025-06-${String(9 + index).padStart(2, '0')}`,
    label: '',
    accuracy,
    reviews: accuracy === null ? 0 : 4,
  }));
}

describe('weekly progress days', () => {
  it.each([
    ['en', 'en-US', ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']],
    ['de', 'de-DE', ['Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa', 'So']],
    ['fr', 'de-DE', ['Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa', 'So']],
  ])('a document in %s is labelled in %s, six days ago to today, just after local midnight', (language, locale, labels) => {
    expect(progressLocale(language)).toBe(locale);
    const days = emptyProgressWeek(progressLocale(language), new Date('2025-06-14T22:30:00.000Z'));
    expect(days).toEqual(
      ['09', '10', '11', '12', '13', '14', '15'].map((day, index) => ({
        key: `2025-06-${day}`,
        label: labels[index],
        accuracy: null,
        reviews: 0,
      })),
    );
  });
});

describe('weekly progress drawing', () => {
  it.each([
    ['no reviews', [null, null, null, null, null, null, null], '', null],
    ['today only', [null, null, null, null, null, null, 50], 'M 240 45', null],
    [
      'three days ago and today',
      [null, null, null, 75, null, null, 100],
      'M 125 27.5 C 182.5 27.5, 182.5 10, 240 10',
      'M 125 27.5 C 182.5 27.5, 182.5 10, 240 10 L 240 90 L 125 90 Z',
    ],
    [
      'the first two days',
      [0, 100, null, null, null, null, null],
      'M 10 80 C 29.166666666666668 80, 29.166666666666668 10, 48.333333333333336 10',
      'M 10 80 C 29.166666666666668 80, 29.166666666666668 10, 48.333333333333336 10 L 48.333333333333336 90 L 10 90 Z',
    ],
  ])('%s', (_, accuracies, line, area) => {
    const points = progressPoints(week(accuracies));
    expect(progressLinePath(points)).toBe(line);
    expect(progressAreaPath(points)).toBe(area);
  });

  it('badges the accuracy of the latest day that has one', () => {
    expect(latestAccuracy(week([80, null, 40, null, null, null, null]))).toBe(40);
    expect(latestAccuracy(week([null, null, null, null, null, null, null]))).toBeNull();
  });
});

describe('calendar grid', () => {
  it.each([
    ['June 2025 starts on a Sunday', 2025, 5, 6, 42],
    ['February 2021 starts on a Monday and fills four weeks', 2021, 1, 0, 28],
    ['March 2025 has 31 days from a Saturday', 2025, 2, 5, 42],
    ['September 2025', 2025, 8, 0, 35],
  ])('%s', (_, year, monthIndex, leadingBlanks, cellCount) => {
    const cells = calendarCells(year, monthIndex);
    expect(cells.length).toBe(cellCount);
    expect(cells.findIndex((cell) => cell === 1)).toBe(leadingBlanks);
    const days = cells.filter((cell) => cell !== null);
    expect(days[days.length - 1]).toBe(new Date(year, monthIndex + 1, 0).getDate());
  });

  it.each([
    [2025, 5, 'de-DE', 'Juni 2025'],
    [2025, 2, 'de-DE', 'März 2025'],
    [2025, 5, 'en-US', 'June 2025'],
  ])('titles %i/%i in %s as %s', (year, monthIndex, locale, expected) => {
    expect(calendarMonthTitle(year, monthIndex, locale)).toBe(expected);
  });

  it.each([
    [2025, 0, -1, { year: 2024, monthIndex: 11 }],
    [2025, 11, 1, { year: 2026, monthIndex: 0 }],
    [2025, 5, 1, { year: 2025, monthIndex: 6 }],
  ])('moves from %i/%i by %i', (year, monthIndex, step, expected) => {
    expect(shiftMonth(year, monthIndex, step)).toEqual(expected);
  });
});
