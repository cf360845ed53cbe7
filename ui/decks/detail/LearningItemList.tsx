import { Search } from 'lucide-react';
import { useEffect, useRef, type KeyboardEvent } from 'react';
import { useI18n } from '../../i18n';
import type { LearningItem } from '../../notes/service';
import { BulkSelectionBar } from './BulkSelectionBar';
import { isListKey, listKeyTarget } from './itemSelection';
import { LearningItemRow } from './LearningItemRow';
import type { BulkSelection } from './useBulkSelection';

export interface LearningItemListProps {
  items: LearningItem[];
  filteredItems: LearningItem[];
  search: string;
  selectedItemId: string | null;
  bulk: BulkSelection;
  deleting: boolean;
  onSearchChange: (search: string) => void;
  onSelect: (itemId: string) => void;
  onEditSelected: () => void;
  onDeleteSelection: () => void;
}

export function LearningItemList(props: LearningItemListProps) {
  const { items, filteredItems, search, selectedItemId, bulk, deleting } = props;
  const { t } = useI18n();
  const list = useRef<HTMLUListElement>(null);
  const visibleIds = filteredItems.map((item) => item.id);
  const allVisibleSelected = visibleIds.length > 0 && visibleIds.every((id) => bulk.selectedIds.has(id));

  useEffect(() => {
    if (selectedItemId === null) return;
    const row = list.current?.querySelector(`[data-item-id="${CSS.escape(selectedItemId)}"]`);
    row?.scrollIntoView?.({ block: 'nearest' });
  }, [selectedItemId]);

  const keyDown = (event: KeyboardEvent<HTMLUListElement>) => {
    if (filteredItems.length === 0) return;
    const index = filteredItems.findIndex((item) => item.id === selectedItemId);
    if (isListKey(event.key)) {
      event.preventDefault();
      props.onSelect(filteredItems[listKeyTarget(event.key, index, filteredItems.length)].id);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      // The editor this opens listens on the window; the opening keystroke must not reach it.
      event.stopPropagation();
      if (!bulk.active) props.onEditSelected();
      else if (selectedItemId !== null) bulk.toggleItem(selectedItemId);
    }
  };

  return (
    <div className="flex min-h-0 flex-col gap-3">
      <label className="relative">
        <Search
          className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-muted-foreground"
          aria-hidden="true"
        />
        <input
          type="search"
          value={search}
          onChange={(event) => props.onSearchChange(event.target.value)}
          placeholder={t('decks.cards.search')}
          aria-label={t('decks.cards.search')}
          className="h-9 w-full rounded-lg border border-input bg-background/60 pr-3 pl-9 text-sm outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30"
        />
      </label>
      <BulkSelectionBar
        active={bulk.active}
        visibleCount={filteredItems.length}
        totalCount={items.length}
        selectedCount={bulk.selectedCount}
        allVisibleSelected={allVisibleSelected}
        deleting={deleting}
        onStart={bulk.startSelection}
        onStop={bulk.stopSelection}
        onToggleVisible={() => bulk.toggleAll(visibleIds)}
        onDelete={props.onDeleteSelection}
      />
      <ul
        ref={list}
        role="listbox"
        tabIndex={0}
        aria-label={t('decks.cards.aria')}
        aria-multiselectable={bulk.active || undefined}
        onKeyDown={keyDown}
        className="flex max-h-[60vh] flex-col gap-1 overflow-y-auto rounded-xl border bg-card/50 p-1.5 outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30"
      >
        {filteredItems.map((item, index) => (
          <LearningItemRow
            key={item.id}
            item={item}
            position={index + 1}
            selectionMode={bulk.active}
            checked={bulk.selectedIds.has(item.id)}
            selected={item.id === selectedItemId}
            onClick={() => (bulk.active ? bulk.toggleItem(item.id) : props.onSelect(item.id))}
          />
        ))}
      </ul>
    </div>
  );
}
