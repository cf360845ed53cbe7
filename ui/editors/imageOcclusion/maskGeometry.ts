/** Positions and sizes are fractions of the image box (0..1), independent of the zoom. */
export interface ImagePoint {
  x: number;
  y: number;
}

export interface MaskRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The box as displayed (after scaling), in the pointer's coordinates. */
export interface DisplayedBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

export const MIN_MASK_SIZE = 0.015;
export const MIN_ZOOM = 1;
export const MAX_ZOOM = 3;
export const ZOOM_STEP = 0.25;

export const RESIZE_HANDLES = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'] as const;
export type ResizeHandle = (typeof RESIZE_HANDLES)[number];

function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

export function pointerToImagePoint(box: DisplayedBox, pointerX: number, pointerY: number): ImagePoint {
  const x = box.width > 0 ? (pointerX - box.left) / box.width : 0;
  const y = box.height > 0 ? (pointerY - box.top) / box.height : 0;
  return { x: clamp(x, 0, 1), y: clamp(y, 0, 1) };
}

export function rectFromPoints(a: ImagePoint, b: ImagePoint): MaskRect {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), width: Math.abs(a.x - b.x), height: Math.abs(a.y - b.y) };
}

export function isDrawableMask(rect: MaskRect): boolean {
  return rect.width >= MIN_MASK_SIZE && rect.height >= MIN_MASK_SIZE;
}

/** Shifts by the pointer's way since the start; the size never changes, the edges stop the mask. */
export function moveMaskRect(origin: MaskRect, start: ImagePoint, point: ImagePoint): MaskRect {
  return {
    ...origin,
    x: clamp(origin.x + point.x - start.x, 0, 1 - origin.width),
    y: clamp(origin.y + point.y - start.y, 0, 1 - origin.height),
  };
}

/** Each edge named by the handle follows the pointer and stops the smallest size before its opposite. */
export function resizeMaskRect(origin: MaskRect, handle: ResizeHandle, point: ImagePoint): MaskRect {
  let left = origin.x;
  let top = origin.y;
  let right = origin.x + origin.width;
  let bottom = origin.y + origin.height;
  // A stored mask may be smaller than a drawn one; its edges still stay inside the image.
  if (handle.includes('w')) left = Math.max(0, clamp(point.x, 0, right - MIN_MASK_SIZE));
  if (handle.includes('e')) right = clamp(point.x, left + MIN_MASK_SIZE, 1);
  if (handle.includes('n')) top = Math.max(0, clamp(point.y, 0, bottom - MIN_MASK_SIZE));
  if (handle.includes('s')) bottom = clamp(point.y, top + MIN_MASK_SIZE, 1);
  return { x: left, y: top, width: right - left, height: bottom - top };
}

export function clampZoom(zoom: number): number {
  return clamp(zoom, MIN_ZOOM, MAX_ZOOM);
}
