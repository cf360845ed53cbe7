import { describe, expect, it } from 'vitest';
import { formatIntervalLabel } from './formatIntervalLabel';

const now = new Date('2025-05-10T12:00:00.000Z');
const SECOND = 1000;
const MINUTE = 60 * SECOND;
const HOUR = 60 * MINUTE;

describe('formatIntervalLabel', () => {
  it.each([
    ['30 seconds', 30 * SECOND, '1 min', '1 Min.'],
    ['a moment in the past', -5 * MINUTE, '1 min', '1 Min.'],
    ['10 minutes', 10 * MINUTE, '10 min', '10 Min.'],
    ['59 minutes 30 seconds', 59 * MINUTE + 30 * SECOND, '1 hr', '1 Std.'],
    ['25 hours', 25 * HOUR, '25 hr', '25 Std.'],
    ['47 hours 30 minutes', 47 * HOUR + 30 * MINUTE, '2 days', '2 Tg.'],
    ['10 days', 240 * HOUR, '10 days', '10 Tg.'],
  ])('shows %s', (_name, offset, english, german) => {
    const due = new Date(now.getTime() + offset);
    expect(formatIntervalLabel(due, 'en-US', now)).toBe(english);
    expect(formatIntervalLabel(due, 'de-DE', now)).toBe(german);
  });
});
