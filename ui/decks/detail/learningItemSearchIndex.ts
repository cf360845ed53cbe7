import type { LearningItem } from '../../notes/service';

/** The items of a deck with the texts they are found by, folded to the search's case. */
export interface SearchableItems {
  items: readonly LearningItem[];
  texts: ReadonlyArray<readonly string[]>;
}

export function searchableItems(
  items: readonly LearningItem[],
  itemText: (item: LearningItem) => string,
  locale: string,
): SearchableItems {
  const fold = (text: string) => text.toLocaleLowerCase(locale);
  const texts = items.map((item) => [fold(itemText(item)), ...item.cards.flatMap((card) => [fold(card.front), fold(card.back)])]);
  return { items, texts };
}

/** The items whose own text, or a card's front or back, holds the search; all of them for an empty one. */
export function matchingItems({ items, texts }: SearchableItems, search: string, locale: string): LearningItem[] {
  const query = search.trim().toLocaleLowerCase(locale);
  if (query === '') return [...items];
  const found: LearningItem[] = [];
  for (let index = 0; index < items.length; index += 1) {
    if (texts[index].some((text) => text.includes(query))) found.push(items[index]);
  }
  return found;
}
