import { useCallback, useState } from 'react';
import type { LearningItem } from '../../notes/service';

export interface BulkSelection {
  active: boolean;
  selectedIds: ReadonlySet<string>;
  selectedItemIds: string[];
  selectedCount: number;
  startSelection: () => void;
  stopSelection: () => void;
  toggleItem: (id: string) => void;
  toggleAll: (ids: readonly string[]) => void;
}

export function useBulkSelection(items: readonly LearningItem[]): BulkSelection {
  const [active, setActive] = useState(false);
  const [selectedIds, setSelectedIds] = useState<ReadonlySet<string>>(() => new Set());

  // Items that are gone leave the selection, and with no items left the selection ends.
  const [seenItems, setSeenItems] = useState(items);
  if (seenItems !== items) {
    setSeenItems(items);
    const present = new Set(items.map((item) => item.id));
    setSelectedIds((current) => {
      const kept = [...current].filter((id) => present.has(id));
      return kept.length === current.size ? current : new Set(kept);
    });
    if (items.length === 0) setActive(false);
  }

  const startSelection = useCallback(() => {
    setSelectedIds(new Set());
    setActive(true);
  }, []);

  const stopSelection = useCallback(() => {
    setSelectedIds(new Set());
    setActive(false);
  }, []);

  const toggleItem = useCallback((id: string) => {
    setSelectedIds((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  }, []);

  const toggleAll = useCallback((ids: readonly string[]) => {
    if (ids.length === 0) return;
    setSelectedIds((current) => {
      const next = new Set(current);
      const allSelected = ids.every((id) => current.has(id));
      for (const id of ids) {
        if (allSelected) next.delete(id);
        else next.add(id);
      }
      return next;
    });
  }, []);

  return {
    active,
    selectedIds,
    selectedItemIds: [...selectedIds],
    selectedCount: selectedIds.size,
    startSelection,
    stopSelection,
    toggleItem,
    toggleAll,
  };
}
