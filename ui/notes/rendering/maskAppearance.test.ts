import { describe, expect, it } from 'vitest';
import type { ImageOcclusionMode } from '../content/imageOcclusion';
import { type ImageOcclusionViewState, maskAppearance } from './maskAppearance';

// Three masks, the second one asked.
const appearances = (mode: ImageOcclusionMode, state: ImageOcclusionViewState) =>
  [false, true, false].map((active) => maskAppearance(active, mode, state));

describe('maskAppearance', () => {
  it.each([
    ['hide-one', 'question', [null, 'active', null]],
    ['hide-one', 'answer', ['covered', 'highlight', 'covered']],
    ['hide-all', 'question', ['covered', 'active', 'covered']],
    ['hide-all', 'answer', ['covered', 'highlight', 'covered']],
    ['hide-one', 'overview', ['outline', 'highlight', 'outline']],
    ['hide-all', 'overview', ['outline', 'highlight', 'outline']],
  ] as const)('%s in the %s state', (mode, state, expected) => {
    expect(appearances(mode, state)).toEqual(expected);
  });
});
