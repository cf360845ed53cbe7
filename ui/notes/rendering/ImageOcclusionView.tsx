import type { ImageOcclusionMask, ImageOcclusionMode } from '../content/imageOcclusion';
import { mergeClassNames } from '../../components/mergeClassNames';
import { type ImageOcclusionViewState, type MaskAppearance, maskAppearance } from './maskAppearance';

export interface ImageOcclusionViewProps {
  source: string;
  /** The image is the card's content, so it always has a text: see `occlusionImageAlt`. */
  alt: string;
  masks: readonly ImageOcclusionMask[];
  activeMaskId: string | null;
  mode: ImageOcclusionMode;
  state: ImageOcclusionViewState;
  size?: 'default' | 'study';
}

const MAX_HEIGHT = { default: '470px', study: 'min(68vh, 760px)' } as const;

const APPEARANCE_CLASSES: Record<Exclude<MaskAppearance, null>, string> = {
  active: 'border-2 border-primary bg-primary-fill text-white shadow-lg',
  covered: 'border border-border bg-background text-muted-foreground',
  highlight: 'border-2 border-primary bg-primary/15 text-primary',
  outline: 'border border-white/70 bg-black/15 text-white',
};

/** The image with its masks; which ones hide the picture depends on the mode and the state. */
export function ImageOcclusionView({ source, alt, masks, activeMaskId, mode, state, size = 'default' }: ImageOcclusionViewProps) {
  return (
    <div
      className="relative inline-block w-fit max-w-full overflow-hidden rounded-xl border bg-muted/30"
      data-slot="image-occlusion"
    >
      <img
        src={source}
        alt={alt}
        draggable={false}
        className="block h-auto max-w-full select-none"
        style={{ maxHeight: MAX_HEIGHT[size] }}
      />
      {masks.map((mask, index) => {
        const appearance = maskAppearance(mask.id === activeMaskId, mode, state);
        if (appearance === null) return null;
        return (
          <div
            key={`${index}:${mask.id}`}
            className={mergeClassNames(
              'absolute flex items-center justify-center rounded-md text-xs font-semibold',
              APPEARANCE_CLASSES[appearance],
            )}
            style={{
              left: `${mask.x * 100}%`,
              top: `${mask.y * 100}%`,
              width: `${mask.width * 100}%`,
              height: `${mask.height * 100}%`,
            }}
            data-mask-appearance={appearance}
          >
            {index + 1}
          </div>
        );
      })}
    </div>
  );
}
