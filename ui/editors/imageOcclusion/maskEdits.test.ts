import { describe, expect, it } from 'vitest';
import { createEmptyImageOcclusionContent } from '../../notes/content';
import { appendMask, nextMaskNumber, selectionAfterMasksChange, updateMaskRect, withReplacedImage } from './maskEdits';

const rect = { x: 0.1, y: 0.1, width: 0.2, height: 0.2 };

describe('mask edits', () => {
  it('numbers a new mask by the masks left, so a deleted number is given again', () => {
    let content = appendMask(createEmptyImageOcclusionContent(), 'm1', rect, 'Area 1');
    content = appendMask(content, 'm2', rect, `Area ${nextMaskNumber(content)}`);
    content = { ...content, masks: content.masks.filter((mask) => mask.id !== 'm1') };
    expect(nextMaskNumber(content)).toBe(2);
    expect(content.masks.map((mask) => mask.label)).toEqual(['Area 2']);
  });

  it('moves only the named mask and keeps its label', () => {
    const content = appendMask(appendMask(createEmptyImageOcclusionContent(), 'a', rect, 'A'), 'b', rect, 'B');
    const moved = updateMaskRect(content, 'b', { x: 0.5, y: 0.5, width: 0.1, height: 0.1 });
    expect(moved.masks).toEqual([
      { id: 'a', ...rect, label: 'A' },
      { id: 'b', x: 0.5, y: 0.5, width: 0.1, height: 0.1, label: 'B' },
    ]);
  });

  it.each([
    ['a selection that still exists stays', ['a', 'b'], 'b', 'b'],
    ['a deleted selection falls back to the first mask', ['a', 'c'], 'b', 'a'],
    ['no masks select nothing', [], 'b', null],
    ['no selection picks the first mask', ['a'], null, 'a'],
  ])('%s', (_name, ids, selected, expected) => {
    const masks = ids.map((id) => ({ id, ...rect, label: id }));
    expect(selectionAfterMasksChange(masks, selected)).toBe(expected);
  });

  it('a replaced image drops every mask but keeps the stored image id', () => {
    const content = { ...appendMask(createEmptyImageOcclusionContent(), 'a', rect, 'A'), imageAssetId: 'asset-1' };
    expect(withReplacedImage(content)).toEqual({ ...content, masks: [] });
  });
});
