import type { DeckCard, LearningItem } from '../../notes/service';

/** The items of a deck with the texts they are found by, folded to the search's case. */
export interface SearchableItems {
  items: readonly LearningItem[];
  texts: ReadonlyArray<readonly string[]>;
}

/** Folded texts by the card they came from: the item's own text (of its first card), then front and back. */
export type FoldedTexts = WeakMap<DeckCard, { locale: string; item?: string; sides: readonly string[] }>;

/** With `folded`, a card met before is not folded again, so a change to a few cards folds only theirs. */
export function searchableItems(
  items: readonly LearningItem[],
  itemText: (item: LearningItem) => string,
  locale: string,
  folded: FoldedTexts = new WeakMap(),
): SearchableItems {
  const fold = (text: string) => text.toLocaleLowerCase(locale);
  const of = (card: DeckCard) => {
    let texts = folded.get(card);
    if (texts?.locale !== locale) {
      texts = { locale, sides: [fold(card.front), fold(card.back)] };
      folded.set(card, texts);
    }
    return texts;
  };
  const texts = items.map((item) => {
    const first = of(item.representative);
    first.item ??= fold(itemText(item));
    return [first.item, ...item.cards.flatMap((card) => of(card).sides)];
  });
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
