import { describe, expect, it } from 'vitest';
import { sessionProgressPercent } from './sessionProgress';

describe('sessionProgressPercent', () => {
  it.each([
    [0, 0, 0],
    [0, 2, 0],
    [1, 2, 50],
    [2, 2, 100],
    [5, 2, 100],
  ])('is %i of %i cards → %f', (index, count, percent) => {
    expect(sessionProgressPercent(index, count)).toBe(percent);
  });
});
