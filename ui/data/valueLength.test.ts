import { describe, expect, it } from 'vitest';
import { fitsOneValue, utf8Length } from './valueLength';

describe('the value length the host reads back', () => {
  it.each(['', 'abc', 'ä€', '😀', '\uD800x', 'x\uDC00', 'a😀b\uD83D'])('counts %j as the UTF-8 encoder does', (text) => {
    expect(utf8Length(text)).toBe(new TextEncoder().encode(text).length);
  });

  it.each([
    ['ASCII', 'a'],
    ['two-byte letters', 'ä'],
    ['three-byte characters', '€'],
    ['four-byte characters', '😀'],
  ])('fits %s up to the limit and not one byte more', (_, unit) => {
    const limit = 60;
    for (let count = 0; count <= 70; count += 1) {
      const text = unit.repeat(count);
      expect(fitsOneValue(text, limit)).toBe(new TextEncoder().encode(text).length <= limit);
    }
  });
});
