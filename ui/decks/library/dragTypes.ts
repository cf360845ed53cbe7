import type { DragEvent } from 'react';

export const DECK_DRAG_TYPE = 'application/x-tavori-deck-id';
export const SUBJECT_AREA_DRAG_TYPE = 'application/x-tavori-subject-area-id';

export type DropPosition = 'before' | 'after';

// While dragging only the types can be read, not the values.
export function carries(event: DragEvent, type: string): boolean {
  return Array.from(event.dataTransfer.types).includes(type);
}

/** Before when the pointer is above the element's middle. */
export function dropPosition(event: DragEvent<HTMLElement>): DropPosition {
  const box = event.currentTarget.getBoundingClientRect();
  return event.clientY < box.top + box.height / 2 ? 'before' : 'after';
}

export function startDrag(event: DragEvent<HTMLElement>, type: string, id: string, image: HTMLElement | null): void {
  event.dataTransfer.setData(type, id);
  event.dataTransfer.effectAllowed = 'move';
  if (image) event.dataTransfer.setDragImage(image, 24, 24);
}

export function allowMove(event: DragEvent): void {
  event.preventDefault();
  event.dataTransfer.dropEffect = 'move';
}

// A leave into one of the element's own children is no leave.
export function leftElement(event: DragEvent<HTMLElement>): boolean {
  const next = event.relatedTarget;
  return !(next instanceof Node && event.currentTarget.contains(next));
}
