import { type PointerEvent, type RefObject, useEffect, useRef, useState } from 'react';
import type { ImageOcclusionMask } from '../../notes/content';
import { useResetOnChange } from '../useResetOnChange';
import {
  type ImagePoint,
  type MaskRect,
  type ResizeHandle,
  ZOOM_STEP,
  clampZoom,
  isDrawableMask,
  moveMaskRect,
  pointerToImagePoint,
  rectFromPoints,
  resizeMaskRect,
} from './maskGeometry';

type Interaction =
  | { kind: 'draw'; start: ImagePoint }
  | { kind: 'move'; maskId: string; start: ImagePoint; origin: MaskRect }
  | { kind: 'resize'; maskId: string; handle: ResizeHandle; origin: MaskRect };

export interface DisplayedSize {
  width: number;
  height: number;
}

export interface MaskCanvasCallbacks {
  onSelectMask: (id: string) => void;
  onCreateMask: (rect: MaskRect) => void;
  onUpdateMask: (id: string, rect: MaskRect) => void;
}

const rectOf = ({ x, y, width, height }: ImageOcclusionMask): MaskRect => ({ x, y, width, height });

export function useMaskCanvas(
  source: string,
  callbacks: MaskCanvasCallbacks,
  refs: {
    box: RefObject<HTMLDivElement | null>;
    image: RefObject<HTMLImageElement | null>;
    scrollArea: RefObject<HTMLDivElement | null>;
  },
) {
  const interaction = useRef<Interaction | null>(null);
  const [drawing, setDrawing] = useState<MaskRect | null>(null);
  // A new image starts unzoomed.
  const [zoom, setZoom] = useResetOnChange(1, [source]);
  const [displayedSize, setDisplayedSize] = useState<DisplayedSize | null>(null);
  const [availableWidth, setAvailableWidth] = useState<number | null>(null);
  const latest = useRef(callbacks);
  useEffect(() => {
    latest.current = callbacks;
  });

  useEffect(() => {
    const image = refs.image.current;
    const scrollArea = refs.scrollArea.current;
    if (!image || !scrollArea) return;
    const measure = () => {
      setDisplayedSize(image.offsetWidth > 0 ? { width: image.offsetWidth, height: image.offsetHeight } : null);
      setAvailableWidth(scrollArea.clientWidth);
    };
    const observer = new ResizeObserver(measure);
    observer.observe(image);
    observer.observe(scrollArea);
    measure();
    return () => observer.disconnect();
  }, [refs.image, refs.scrollArea, source]);

  // Ctrl with the wheel zooms the image, not the page; a listener that may cancel the wheel must not be passive.
  useEffect(() => {
    const scrollArea = refs.scrollArea.current;
    if (!scrollArea) return;
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey) return;
      event.preventDefault();
      setZoom((current) => clampZoom(current + (event.deltaY < 0 ? ZOOM_STEP : -ZOOM_STEP)));
    };
    scrollArea.addEventListener('wheel', onWheel, { passive: false });
    return () => scrollArea.removeEventListener('wheel', onWheel);
  }, [refs.scrollArea, setZoom]);

  const pointOf = (event: PointerEvent): ImagePoint | null => {
    const box = refs.box.current;
    if (!box) return null;
    const bounds = box.getBoundingClientRect();
    return pointerToImagePoint(bounds, event.clientX, event.clientY);
  };

  // Primary button only; the box keeps the pointer until it is released, wherever it goes.
  const begin = (event: PointerEvent, next: (point: ImagePoint) => Interaction): ImagePoint | null => {
    if (event.button !== 0) return null;
    const point = pointOf(event);
    if (!point) return null;
    event.preventDefault();
    refs.box.current?.setPointerCapture(event.pointerId);
    interaction.current = next(point);
    return point;
  };

  const end = (event: PointerEvent) => {
    const box = refs.box.current;
    if (box?.hasPointerCapture(event.pointerId)) box.releasePointerCapture(event.pointerId);
    interaction.current = null;
    setDrawing(null);
  };

  return {
    zoom,
    setZoom,
    drawing,
    displayedSize,
    availableWidth,
    onBoxPointerDown: (event: PointerEvent) => {
      const start = begin(event, (point) => ({ kind: 'draw', start: point }));
      if (start) setDrawing({ ...start, width: 0, height: 0 });
    },
    onMaskPointerDown: (event: PointerEvent, mask: ImageOcclusionMask) => {
      event.stopPropagation();
      if (begin(event, (start) => ({ kind: 'move', maskId: mask.id, start, origin: rectOf(mask) })))
        latest.current.onSelectMask(mask.id);
    },
    onHandlePointerDown: (event: PointerEvent, mask: ImageOcclusionMask, handle: ResizeHandle) => {
      event.stopPropagation();
      if (begin(event, () => ({ kind: 'resize', maskId: mask.id, handle, origin: rectOf(mask) })))
        latest.current.onSelectMask(mask.id);
    },
    onPointerMove: (event: PointerEvent) => {
      const running = interaction.current;
      const point = running && pointOf(event);
      if (!running || !point) return;
      if (running.kind === 'draw') setDrawing(rectFromPoints(running.start, point));
      if (running.kind === 'move')
        latest.current.onUpdateMask(running.maskId, moveMaskRect(running.origin, running.start, point));
      if (running.kind === 'resize')
        latest.current.onUpdateMask(running.maskId, resizeMaskRect(running.origin, running.handle, point));
    },
    onPointerUp: (event: PointerEvent) => {
      const running = interaction.current;
      const point = pointOf(event);
      if (running?.kind === 'draw' && point) {
        const rect = rectFromPoints(running.start, point);
        if (isDrawableMask(rect)) latest.current.onCreateMask(rect);
      }
      end(event);
    },
    onPointerCancel: end,
  };
}
