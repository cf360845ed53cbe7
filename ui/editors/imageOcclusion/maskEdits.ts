import type { ImageOcclusionContent, ImageOcclusionMask } from '../../notes/content';
import type { MaskRect } from './maskGeometry';

export function appendMask(content: ImageOcclusionContent, id: string, rect: MaskRect, label: string): ImageOcclusionContent {
  return { ...content, masks: [...content.masks, { id, ...rect, label }] };
}

export function updateMaskRect(content: ImageOcclusionContent, id: string, rect: MaskRect): ImageOcclusionContent {
  return { ...content, masks: content.masks.map((mask) => (mask.id === id ? { ...mask, ...rect } : mask)) };
}

/** The count in a new mask's default label: one more than the masks there are now. */
export function nextMaskNumber(content: ImageOcclusionContent): number {
  return content.masks.length + 1;
}

/** A selection that names no mask any more falls back to the first mask, or to none. */
export function selectionAfterMasksChange(masks: readonly ImageOcclusionMask[], selectedId: string | null): string | null {
  if (selectedId !== null && masks.some((mask) => mask.id === selectedId)) return selectedId;
  return masks[0]?.id ?? null;
}

/** A new image makes the old masks meaningless; the stored image id stays until the save replaces it. */
export function withReplacedImage(content: ImageOcclusionContent): ImageOcclusionContent {
  return { ...content, masks: [] };
}
