import { describe, expect, it } from 'vitest';
import {
  createEmptyImageOcclusionContent,
  deriveImageOcclusionVariants,
  isImageOcclusionContentValid,
  maskIdFromTemplateKey,
  normalizeImageOcclusionContent,
  normalizeImageOcclusionMask,
  serializeImageOcclusionContent,
} from './imageOcclusion';

const mask = (fields: Record<string, unknown>) => ({ id: 'm', x: 0.1, y: 0.2, width: 0.3, height: 0.4, label: 'L', ...fields });

describe('normalizeImageOcclusionMask', () => {
  it.each([
    ['a mask inside the image', mask({}), { x: 0.1, y: 0.2, width: 0.3, height: 0.4 }],
    ['a mask past the right edge', mask({ x: 0.9, width: 0.5 }), { x: 0.9, width: 1 - 0.9 }],
    ['a mask past the bottom edge', mask({ y: 0.75, height: 2 }), { y: 0.75, height: 0.25 }],
    ['a mask left of the image', mask({ x: -0.5, width: 0.2 }), { x: 0, width: 0.2 }],
    ['a mask wider than the image', mask({ x: 0, width: 7 }), { x: 0, width: 1 }],
  ])('clamps %s', (_name, value, expected) => {
    expect(normalizeImageOcclusionMask(value)).toMatchObject(expected);
  });

  it.each([
    ['a zero width', mask({ width: 0 })],
    ['a negative height', mask({ height: -0.1 })],
    ['x at the right edge', mask({ x: 1 })],
    ['y beyond the bottom edge', mask({ y: 3 })],
    ['a numeric id', mask({ id: 5 })],
    ['a missing label', mask({ label: undefined })],
    ['a position given as text', mask({ x: '0.1' })],
    ['a value that is not an object', [0.1, 0.2]],
  ])('drops %s', (_name, value) => {
    expect(normalizeImageOcclusionMask(value)).toBeNull();
  });

  it('keeps a textual hint and the field order, and leaves out any other hint', () => {
    expect(
      JSON.stringify(normalizeImageOcclusionMask({ hint: 'h', label: ' L ', height: 0.5, width: 0.5, y: 0, x: 0, id: 'a' })),
    ).toBe('{"id":"a","x":0,"y":0,"width":0.5,"height":0.5,"label":" L ","hint":"h"}');
    expect(normalizeImageOcclusionMask(mask({ hint: 3 }))).not.toHaveProperty('hint');
  });
});

describe('normalizeImageOcclusionContent', () => {
  it('reads content without a mode as hide-one while new content starts as hide-all', () => {
    expect(normalizeImageOcclusionContent({ imageAssetId: 'a', masks: [] }).mode).toBe('hide-one');
    expect(createEmptyImageOcclusionContent().mode).toBe('hide-all');
  });

  it('drops unusable masks and writes the fixed key order', () => {
    const stored = { prompt: ' P ', mode: 'hide-all', masks: [mask({ width: 0 }), mask({ id: 'k' })], imageAssetId: 7 };
    expect(serializeImageOcclusionContent(stored)).toBe(
      '{"imageAssetId":"","masks":[{"id":"k","x":0.1,"y":0.2,"width":0.3,"height":0.4,"label":"L"}],"mode":"hide-all","prompt":" P "}',
    );
  });
});

describe('isImageOcclusionContentValid', () => {
  const text = (fields: Record<string, unknown>) => JSON.stringify({ imageAssetId: 'asset', masks: [mask({})], ...fields });
  it.each([
    ['a stored image and a labelled mask', text({}), false, true],
    ['no stored image', text({ imageAssetId: ' ' }), false, false],
    ['a picked image not stored yet', text({ imageAssetId: '' }), true, true],
    ['no masks', text({ masks: [] }), true, false],
    ['a blank label', text({ masks: [mask({}), mask({ id: 'n', label: ' ' })] }), false, false],
    ['broken text', '{', true, false],
  ])('%s', (_name, json, pending, valid) => {
    expect(isImageOcclusionContentValid(json, pending)).toBe(valid);
  });
});

describe('deriveImageOcclusionVariants', () => {
  const masks = [mask({ id: 'a', label: ' first ' }), mask({ id: 'b', label: 'second' })];
  it('numbers the fronts by mask position when the prompt is blank', () => {
    expect(deriveImageOcclusionVariants({ masks, prompt: '  ' })).toEqual([
      { maskId: 'a', templateKey: 'mask:a', front: 'Image occlusion 1', back: 'first' },
      { maskId: 'b', templateKey: 'mask:b', front: 'Image occlusion 2', back: 'second' },
    ]);
  });

  it('uses the trimmed prompt as every front', () => {
    expect(deriveImageOcclusionVariants({ masks, prompt: ' Name it ' }).map((variant) => variant.front)).toEqual([
      'Name it',
      'Name it',
    ]);
  });

  it.each([
    ['mask:a', 'a'],
    ['mask:', null],
    ['cloze:c1', null],
  ])('reads the mask id of %j', (key, id) => {
    expect(maskIdFromTemplateKey(key)).toBe(id);
  });
});
