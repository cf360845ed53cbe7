import { useMemo, useState } from 'react';
import { useI18n } from '../../i18n';
import { learningItemText, type LearningItem } from '../../notes/service';
import { upkeepSelection } from './itemSelection';
import { type FoldedTexts, matchingItems, searchableItems } from './learningItemSearchIndex';

export interface LearningItemSearch {
  search: string;
  setSearch: (search: string) => void;
  selectedItemId: string | null;
  setSelectedItemId: (id: string | null) => void;
  selectedItem: LearningItem | null;
  filteredItems: LearningItem[];
}

export function useLearningItemSearch(items: readonly LearningItem[]): LearningItemSearch {
  const { locale } = useI18n();
  const [search, setSearch] = useState('');
  const [chosenId, setSelectedItemId] = useState<string | null>(null);
  // The choice stays as made; what it selects follows the items, e.g. a new card's item once it is listed.
  const selectedItemId = upkeepSelection(items, chosenId);

  // Each card's texts are folded once, not on every key nor again when another note changes.
  const [folded] = useState<FoldedTexts>(() => new WeakMap());
  const searchable = useMemo(() => searchableItems(items, learningItemText, locale, folded), [items, locale, folded]);
  const filteredItems = useMemo(() => matchingItems(searchable, search, locale), [searchable, search, locale]);

  const selectedItem = useMemo(() => items.find((item) => item.id === selectedItemId) ?? null, [items, selectedItemId]);
  return { search, setSearch, selectedItemId, setSelectedItemId, selectedItem, filteredItems };
}
