import { useVirtualizer } from '@tanstack/react-virtual';
import { Search } from 'lucide-react';
import { useCallback, useEffect, useRef, type KeyboardEvent } from 'react';
import { focusOnMount } from '../../components/focusOnMount';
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

// A row's height with its two lines of text, the gap between rows and the list's inner padding (px);
// the padding must be at least the gap.
const ROW_HEIGHT = 54;
const ROW_GAP = 4;
const LIST_PADDING = 6;

// Stands in for the rows above or below the drawn ones. The list's own padding cannot: a scroll box is
// never smaller than its padding. Rows and spacers are spaced by the list's gap.
function Spacer({ height }: { height: number }) {
  return <li aria-hidden="true" role="presentation" className="shrink-0" style={{ height: Math.max(0, height) }} />;
}

export function LearningItemList(props: LearningItemListProps) {
  const { items, filteredItems, search, selectedItemId, bulk, deleting } = props;
  const { t } = useI18n();
  const list = useRef<HTMLUListElement>(null);
  // The list is where the user goes on in an opened deck.
  const attachList = useCallback((element: HTMLUListElement | null) => {
    list.current = element;
    focusOnMount(element);
  }, []);
  const visibleIds = filteredItems.map((item) => item.id);
  const allVisibleSelected = visibleIds.length > 0 && visibleIds.every((id) => bulk.selectedIds.has(id));

  // Only the rows in and near the visible part are drawn: a deck of thousands of items opens at once.
  // eslint-disable-next-line react-hooks/incompatible-library -- the page is not built with the React Compiler
  const rows = useVirtualizer({
    count: filteredItems.length,
    getScrollElement: () => list.current,
    estimateSize: () => ROW_HEIGHT,
    getItemKey: (index) => filteredItems[index].id,
    gap: ROW_GAP,
    paddingStart: LIST_PADDING,
    paddingEnd: LIST_PADDING,
    overscan: 10,
  });
  const shownRows = rows.getVirtualItems();

  // The selected row may not be drawn, so it is brought into view by its position.
  const selectedIndex = selectedItemId === null ? -1 : filteredItems.findIndex((item) => item.id === selectedItemId);
  useEffect(() => {
    if (selectedIndex >= 0) rows.scrollToIndex(selectedIndex, { align: 'auto' });
  }, [selectedIndex, rows]);

  const keyDown = (event: KeyboardEvent<HTMLUListElement>) => {
    if (filteredItems.length === 0) return;
    if (isListKey(event.key)) {
      event.preventDefault();
      props.onSelect(filteredItems[listKeyTarget(event.key, selectedIndex, filteredItems.length)].id);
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
        ref={attachList}
        role="listbox"
        tabIndex={0}
        aria-label={t('decks.cards.aria')}
        aria-multiselectable={bulk.active || undefined}
        onKeyDown={keyDown}
        className="flex max-h-[60vh] flex-col gap-1 overflow-y-auto rounded-xl border bg-card/50 px-1.5 outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30"
      >
        <Spacer height={(shownRows[0]?.start ?? LIST_PADDING) - ROW_GAP} />
        {shownRows.map((row) => {
          const item = filteredItems[row.index];
          return (
            <LearningItemRow
              key={item.id}
              ref={rows.measureElement}
              index={row.index}
              setSize={filteredItems.length}
              item={item}
              position={row.index + 1}
              selectionMode={bulk.active}
              checked={bulk.selectedIds.has(item.id)}
              selected={item.id === selectedItemId}
              onClick={() => (bulk.active ? bulk.toggleItem(item.id) : props.onSelect(item.id))}
            />
          );
        })}
        <Spacer height={rows.getTotalSize() - (shownRows[shownRows.length - 1]?.end ?? LIST_PADDING) - ROW_GAP} />
      </ul>
    </div>
  );
}
