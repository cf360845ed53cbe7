import { useMemo, useState } from 'react';
import { useI18n } from '../../i18n';
import { learningItemText, type LearningItem } from '../../notes/service';
import { upkeepSelection } from './itemSelection';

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

  const filteredItems = useMemo(() => {
    const query = search.trim().toLocaleLowerCase(locale);
    if (query === '') return [...items];
    const contains = (text: string) => text.toLocaleLowerCase(locale).includes(query);
    return items.filter(
      (item) => contains(learningItemText(item)) || item.cards.some((card) => contains(card.front) || contains(card.back)),
    );
  }, [items, search, locale]);

  const selectedItem = items.find((item) => item.id === selectedItemId) ?? null;
  return { search, setSearch, selectedItemId, setSelectedItemId, selectedItem, filteredItems };
}
