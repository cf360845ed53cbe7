import { useRef } from 'react';
import { mergeClassNames } from '../../components/mergeClassNames';
import type { ImageOcclusionMask } from '../../notes/content';
import { type MaskRect, RESIZE_HANDLES, type ResizeHandle } from './maskGeometry';
import { useMaskCanvas } from './useMaskCanvas';
import { ZoomControls } from './ZoomControls';

export interface MaskCanvasProps {
  source: string;
  alt: string;
  masks: readonly ImageOcclusionMask[];
  selectedMaskId: string | null;
  onSelectMask: (id: string) => void;
  onCreateMask: (rect: MaskRect) => void;
  onUpdateMask: (id: string, rect: MaskRect) => void;
}

const MAX_IMAGE_HEIGHT = 470;

const percent = (fraction: number) => `${fraction * 100}%`;
const placement = (rect: MaskRect) => ({
  left: percent(rect.x),
  top: percent(rect.y),
  width: percent(rect.width),
  height: percent(rect.height),
});

const HANDLE_PLACES: Record<ResizeHandle, { left: string; top: string; cursor: string }> = {
  nw: { left: '0%', top: '0%', cursor: 'nwse-resize' },
  n: { left: '50%', top: '0%', cursor: 'ns-resize' },
  ne: { left: '100%', top: '0%', cursor: 'nesw-resize' },
  e: { left: '100%', top: '50%', cursor: 'ew-resize' },
  se: { left: '100%', top: '100%', cursor: 'nwse-resize' },
  s: { left: '50%', top: '100%', cursor: 'ns-resize' },
  sw: { left: '0%', top: '100%', cursor: 'nesw-resize' },
  w: { left: '0%', top: '50%', cursor: 'ew-resize' },
};

export function MaskCanvas({ source, alt, masks, selectedMaskId, onSelectMask, onCreateMask, onUpdateMask }: MaskCanvasProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  const imageRef = useRef<HTMLImageElement>(null);
  const scrollAreaRef = useRef<HTMLDivElement>(null);
  const canvas = useMaskCanvas(
    source,
    { onSelectMask, onCreateMask, onUpdateMask },
    { box: boxRef, image: imageRef, scrollArea: scrollAreaRef },
  );
  const { zoom, displayedSize } = canvas;
  // The outer box takes the scaled size so that the scroll area can reach every part of the image.
  const outerSize = displayedSize && {
    width: Math.ceil(displayedSize.width * zoom),
    height: Math.ceil(displayedSize.height * zoom),
  };
  // The selected mask is drawn last, above the others.
  const ordered = masks
    .map((mask, index) => ({ mask, number: index + 1 }))
    .sort((a, b) => Number(a.mask.id === selectedMaskId) - Number(b.mask.id === selectedMaskId));

  return (
    <div className="flex flex-col gap-2">
      {/* Above the canvas, so a zoom that grows the canvas never moves the buttons from under the pointer. */}
      <div className="flex justify-end">
        <ZoomControls zoom={zoom} onZoomChange={canvas.setZoom} onReset={() => canvas.setZoom(1)} />
      </div>
      <div ref={scrollAreaRef} className="max-h-[540px] overflow-auto rounded-xl border bg-muted/30" data-slot="mask-scroll-area">
        <div style={outerSize ?? undefined} className="relative">
          <div
            ref={boxRef}
            className="relative w-fit origin-top-left touch-none select-none"
            style={{ transform: `scale(${zoom})` }}
            onPointerDown={canvas.onBoxPointerDown}
            onPointerMove={canvas.onPointerMove}
            onPointerUp={canvas.onPointerUp}
            onPointerCancel={canvas.onPointerCancel}
            data-slot="mask-canvas"
          >
            <img
              ref={imageRef}
              src={source}
              alt={alt}
              draggable={false}
              className="block h-auto cursor-crosshair"
              style={{ maxHeight: MAX_IMAGE_HEIGHT, maxWidth: canvas.availableWidth ?? '100%' }}
            />
            {ordered.map(({ mask, number }) => {
              const selected = mask.id === selectedMaskId;
              return (
                <div
                  key={`${number}:${mask.id}`}
                  title={mask.label}
                  onPointerDown={(event) => canvas.onMaskPointerDown(event, mask)}
                  className={mergeClassNames(
                    'absolute flex cursor-move items-center justify-center rounded-md border-2 text-xs font-semibold',
                    selected ? 'border-primary bg-primary/70 text-white shadow-lg' : 'border-primary/60 bg-primary/40 text-white',
                  )}
                  style={placement(mask)}
                  data-slot="mask"
                  data-selected={selected}
                >
                  {number}
                  {selected &&
                    RESIZE_HANDLES.map((handle) => (
                      <span
                        key={handle}
                        onPointerDown={(event) => canvas.onHandlePointerDown(event, mask, handle)}
                        className="absolute size-2.5 -translate-x-1/2 -translate-y-1/2 rounded-sm border border-primary bg-background"
                        style={HANDLE_PLACES[handle]}
                        data-handle={handle}
                      />
                    ))}
                </div>
              );
            })}
            {canvas.drawing && (
              <div
                className="pointer-events-none absolute rounded-md border-2 border-dashed border-primary bg-primary/20"
                style={placement(canvas.drawing)}
                data-slot="mask-drawing"
              />
            )}
          </div>
        </div>
      </div>
    </div>
  );
}
