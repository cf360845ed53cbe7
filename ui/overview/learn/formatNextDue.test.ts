import { describe, expect, it } from 'vitest';
import { formatNextDue } from './formatNextDue';

const now = new Date('2025-06-15T10:00:00.000Z');
const after = (ms: number) => new Date(now.getTime() + ms).toISOString();
const MINUTE = 60_000;
const HOUR = 60 * MINUTE;

describe('next due text of a deck row', () => {
  it.each([
    ['never rated', null, 'Jetzt'],
    ['overdue', after(-5 * MINUTE), 'Jetzt'],
    ['due this very moment', after(0), 'Jetzt'],
    ['30 seconds ahead', after(30_000), 'in 1 Min.'],
    ['59 minutes ahead', after(59 * MINUTE), 'in 59 Min.'],
    ['exactly one hour ahead', after(HOUR), 'in 1 Std.'],
    ['90 minutes ahead', after(90 * MINUTE), 'in 2 Std.'],
    ['23 hours 30 minutes ahead', after(23.5 * HOUR), 'in 1 Tagen'],
    ['30 hours ahead', after(30 * HOUR), 'in 2 Tagen'],
  ])('%s', (_, nextDueAt, expected) => {
    expect(formatNextDue(nextDueAt, now)).toBe(expected);
  });
});
