import { describe, expect, it } from 'vitest';
import {
  type MaskRect,
  type ResizeHandle,
  clampZoom,
  isDrawableMask,
  moveMaskRect,
  pointerToImagePoint,
  rectFromPoints,
  resizeMaskRect,
} from './maskGeometry';

const box = { left: 100, top: 50, width: 400, height: 200 };
const close = (rect: MaskRect) => Object.fromEntries(Object.entries(rect).map(([key, value]) => [key, Number(value.toFixed(6))]));

describe('pointerToImagePoint', () => {
  it.each([
    ['inside', 300, 100, { x: 0.5, y: 0.25 }],
    ['past the top-left corner', 20, 0, { x: 0, y: 0 }],
    ['past the bottom-right corner', 900, 400, { x: 1, y: 1 }],
  ])('%s', (_name, px, py, expected) => {
    expect(pointerToImagePoint(box, px, py)).toEqual(expected);
  });
});

describe('drawing', () => {
  it('gives the same mask whichever corner the drag starts from', () => {
    const a = { x: 0.2, y: 0.3 };
    const b = { x: 0.6, y: 0.5 };
    expect(close(rectFromPoints(b, a))).toEqual(close(rectFromPoints(a, b)));
    expect(close(rectFromPoints(b, a))).toEqual({ x: 0.2, y: 0.3, width: 0.4, height: 0.2 });
  });

  it('stops a drag beyond the image at its edge', () => {
    const start = pointerToImagePoint(box, 300, 150);
    const end = pointerToImagePoint(box, 2000, 2000);
    expect(rectFromPoints(start, end)).toEqual({ x: 0.5, y: 0.5, width: 0.5, height: 0.5 });
  });

  it.each([
    ['a click', { x: 0.5, y: 0.5, width: 0, height: 0 }, false],
    ['too narrow', { x: 0, y: 0, width: 0.014, height: 0.5 }, false],
    ['too flat', { x: 0, y: 0, width: 0.5, height: 0.0149 }, false],
    ['exactly the smallest size', { x: 0, y: 0, width: 0.015, height: 0.015 }, true],
  ])('%s drawable: %s', (_name, rect, expected) => {
    expect(isDrawableMask(rect)).toBe(expected);
  });
});

describe('moveMaskRect', () => {
  const origin = { x: 0.5, y: 0.5, width: 0.2, height: 0.1 };
  it.each([
    ['by the pointer offset', { x: 0.3, y: 0.4 }, { x: 0.4, y: 0.45 }, { x: 0.6, y: 0.55, width: 0.2, height: 0.1 }],
    ['against the right and bottom edges', { x: 0.3, y: 0.4 }, { x: 1, y: 1 }, { x: 0.8, y: 0.9, width: 0.2, height: 0.1 }],
    ['against the left and top edges', { x: 0.8, y: 0.9 }, { x: 0, y: 0 }, { x: 0, y: 0, width: 0.2, height: 0.1 }],
  ])('%s, keeping the size', (_name, start, point, expected) => {
    expect(close(moveMaskRect(origin, start, point))).toEqual(expected);
  });
});

describe('resizeMaskRect', () => {
  const origin = { x: 0.2, y: 0.2, width: 0.4, height: 0.4 };
  it.each<[ResizeHandle, { x: number; y: number }, MaskRect]>([
    ['se', { x: 0.9, y: 0.7 }, { x: 0.2, y: 0.2, width: 0.7, height: 0.5 }],
    ['nw', { x: 0.1, y: 0 }, { x: 0.1, y: 0, width: 0.5, height: 0.6 }],
    ['n', { x: 0.9, y: 0.3 }, { x: 0.2, y: 0.3, width: 0.4, height: 0.3 }],
    ['e', { x: 1.5, y: 0.9 }, { x: 0.2, y: 0.2, width: 0.8, height: 0.4 }],
    ['w', { x: 0.95, y: 0.5 }, { x: 0.585, y: 0.2, width: 0.015, height: 0.4 }],
    ['s', { x: 0.5, y: 0 }, { x: 0.2, y: 0.2, width: 0.4, height: 0.015 }],
    ['sw', { x: -1, y: 2 }, { x: 0, y: 0.2, width: 0.6, height: 0.8 }],
  ])('handle %s', (handle, point, expected) => {
    expect(close(resizeMaskRect(origin, handle, point))).toEqual(close(expected));
  });
});

describe('clampZoom', () => {
  it.each([
    [0.75, 1],
    [1.25, 1.25],
    [3.25, 3],
  ])('%s → %s', (zoom, expected) => {
    expect(clampZoom(zoom)).toBe(expected);
  });
});
