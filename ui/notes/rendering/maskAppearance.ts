import type { ImageOcclusionMode } from '../content/imageOcclusion';

export type ImageOcclusionViewState = 'question' | 'answer' | 'overview';

/**
 * How one mask is drawn: "active" covered (the asked area), "covered" (hidden, not asked),
 * "highlight" (the asked area shown), "outline" (an area marked in the overview), or not at all.
 */
export type MaskAppearance = 'active' | 'covered' | 'highlight' | 'outline' | null;

export function maskAppearance(isActive: boolean, mode: ImageOcclusionMode, state: ImageOcclusionViewState): MaskAppearance {
  const covered = state === 'question' ? mode === 'hide-all' || isActive : state === 'answer' && !isActive;
  if (covered) return isActive ? 'active' : 'covered';
  if (state === 'question') return null;
  return isActive ? 'highlight' : 'outline';
}
