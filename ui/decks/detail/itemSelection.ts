import type { LearningItem } from '../../notes/service';

/**
 * The item to select after the items or the selection changed. The id may for a moment name a card
 * (one just created): then the item that holds it is selected.
 */
export function upkeepSelection(items: readonly LearningItem[], selectedId: string | null): string | null {
  if (items.length === 0) return null;
  if (selectedId !== null) {
    if (items.some((item) => item.id === selectedId)) return selectedId;
    const holder = items.find((item) => item.cards.some((card) => card.id === selectedId));
    if (holder) return holder.id;
  }
  return items[0].id;
}

export type ListKey = 'ArrowDown' | 'ArrowUp' | 'Home' | 'End';

export function isListKey(key: string): key is ListKey {
  return key === 'ArrowDown' || key === 'ArrowUp' || key === 'Home' || key === 'End';
}

/** The position a key moves to in a list of `length` (> 0) items from `index` (-1: none of them). */
export function listKeyTarget(key: ListKey, index: number, length: number): number {
  switch (key) {
    case 'ArrowDown':
      return index < 0 ? 0 : Math.min(index + 1, length - 1);
    case 'ArrowUp':
      return index < 0 ? 0 : Math.max(index - 1, 0);
    case 'Home':
      return 0;
    case 'End':
      return length - 1;
  }
}
