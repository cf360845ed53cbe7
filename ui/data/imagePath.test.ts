import { describe, expect, it } from 'vitest';
import { isSafeRelativeImagePath } from './imagePath';

describe('isSafeRelativeImagePath', () => {
  it.each([
    ['media/0f1c.png', true],
    ['deck-covers/c.webp', true],
    ['media/sub/0f1c.png', true],
    ['0f1c.png', true],
    ['', false],
    ['/etc/passwd', false],
    ['media/../tavori-learn.db', false],
    ['../storage-bootstrap.json', false],
    ['media/./x.png', false],
    ['media//x.png', false],
    ['media/', false],
    ['media\\..\\x.png', false],
    ['C:/x.png', false],
    ['media/x\u0000.png', false],
  ])('%j is safe: %s', (relativePath, expected) => {
    expect(isSafeRelativeImagePath(relativePath)).toBe(expected);
  });
});
