import { isJsonObject } from './jsonObject';

export type ImageOcclusionMode = 'hide-all' | 'hide-one';

/** Position and size are fractions of the image's width and height. */
export interface ImageOcclusionMask {
  id: string;
  x: number;
  y: number;
  width: number;
  height: number;
  label: string;
  hint?: string;
}

export interface ImageOcclusionContent {
  imageAssetId: string;
  masks: ImageOcclusionMask[];
  mode: ImageOcclusionMode;
  prompt: string;
}

export interface ImageOcclusionVariant {
  maskId: string;
  templateKey: string;
  front: string;
  back: string;
}

const MASK_KEY_PREFIX = 'mask:';

export function createEmptyImageOcclusionContent(): ImageOcclusionContent {
  return { imageAssetId: '', masks: [], mode: 'hide-all', prompt: '' };
}

function clampUnit(value: number): number {
  return Math.min(1, Math.max(0, value));
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

export function normalizeImageOcclusionMask(value: unknown): ImageOcclusionMask | null {
  if (!isJsonObject(value)) return null;
  const { id, x, y, width, height, label, hint } = value;
  if (typeof id !== 'string' || typeof label !== 'string') return null;
  if (!isFiniteNumber(x) || !isFiniteNumber(y) || !isFiniteNumber(width) || !isFiniteNumber(height)) return null;
  const left = clampUnit(x);
  const top = clampUnit(y);
  const clampedWidth = Math.min(clampUnit(width), 1 - left);
  const clampedHeight = Math.min(clampUnit(height), 1 - top);
  if (clampedWidth <= 0 || clampedHeight <= 0) return null;
  const mask: ImageOcclusionMask = { id, x: left, y: top, width: clampedWidth, height: clampedHeight, label };
  if (typeof hint === 'string') mask.hint = hint;
  return mask;
}

/** Content stored before the mode existed reads as hide-one. */
export function normalizeImageOcclusionMode(value: unknown): ImageOcclusionMode {
  return value === 'hide-all' ? 'hide-all' : 'hide-one';
}

export function normalizeImageOcclusionContent(value: unknown): ImageOcclusionContent {
  if (!isJsonObject(value)) return createEmptyImageOcclusionContent();
  const masks = Array.isArray(value.masks)
    ? value.masks.map((mask) => normalizeImageOcclusionMask(mask)).filter((mask): mask is ImageOcclusionMask => mask !== null)
    : [];
  return {
    imageAssetId: typeof value.imageAssetId === 'string' ? value.imageAssetId : '',
    masks,
    mode: normalizeImageOcclusionMode(value.mode),
    prompt: typeof value.prompt === 'string' ? value.prompt : '',
  };
}

export function toImageOcclusionContent(value: unknown): ImageOcclusionContent {
  return normalizeImageOcclusionContent(value);
}

export function parseImageOcclusionContent(text: string): ImageOcclusionContent {
  if (text.trim() === '') return createEmptyImageOcclusionContent();
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return createEmptyImageOcclusionContent();
  }
  return normalizeImageOcclusionContent(value);
}

export function serializeImageOcclusionContent(value: unknown): string {
  return JSON.stringify(normalizeImageOcclusionContent(value));
}

/** A picked image that is not stored yet counts as the note's image. */
export function isImageOcclusionContentValid(jsonText: string, hasPendingImage: boolean): boolean {
  const content = parseImageOcclusionContent(jsonText);
  const hasImage = hasPendingImage || content.imageAssetId.trim() !== '';
  return hasImage && content.masks.length > 0 && content.masks.every((mask) => mask.label.trim() !== '');
}

export function deriveImageOcclusionVariants(
  content: Pick<ImageOcclusionContent, 'masks'> & { prompt?: string },
): ImageOcclusionVariant[] {
  const prompt = (content.prompt ?? '').trim();
  return content.masks.map((mask, index) => ({
    maskId: mask.id,
    templateKey: `${MASK_KEY_PREFIX}${mask.id}`,
    front: prompt === '' ? `Image occlusion ${index + 1}` : prompt,
    back: mask.label.trim(),
  }));
}

export function maskIdFromTemplateKey(key: string): string | null {
  if (!key.startsWith(MASK_KEY_PREFIX)) return null;
  const maskId = key.slice(MASK_KEY_PREFIX.length);
  return maskId === '' ? null : maskId;
}
