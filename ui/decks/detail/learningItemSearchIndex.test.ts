import { describe, expect, it } from 'vitest';
import { groupLearningItems, learningItemText, type DeckCard } from '../../notes/service';
import { type FoldedTexts, matchingItems, searchableItems } from './learningItemSearchIndex';

const card = (id: string, noteId: string | null, front: string, back: string): DeckCard => ({
  id,
  deckId: 'deck',
  noteId,
  type: 'basic',
  templateKey: 'basic',
  noteContent: null,
  front,
  back,
  createdAt: `2025-01-0${id.length}T00:00:00.000Z`,
  frontMedia: [],
  backMedia: [],
});

const found = (cards: DeckCard[], search: string, locale: string, folded?: FoldedTexts) =>
  matchingItems(searchableItems(groupLearningItems(cards), learningItemText, locale, folded), search, locale).map(
    (item) => item.id,
  );

describe('the search of a deck', () => {
  it('finds with texts folded before what it finds with texts folded afresh, after edits and a change of language', () => {
    const folded: FoldedTexts = new WeakMap();
    const first = [card('a', 'n1', 'Istanbul', 'city'), card('b', 'n1', 'city', 'Istanbul'), card('cc', null, 'DIŞ', 'out')];
    // A card edited is a new card object; the others are the ones folded before.
    const edited = [first[0], first[1], card('cc', null, 'Ilık', 'warm')];
    const steps: Array<[DeckCard[], string, string]> = [
      [first, 'istanbul', 'en-US'],
      [first, 'ı', 'tr-TR'],
      [edited, 'ılık', 'tr-TR'],
      [edited, 'ilık', 'en-US'],
      [edited, 'CITY', 'en-US'],
      [edited, '  ', 'en-US'],
    ];
    for (const [cards, search, locale] of steps) {
      expect(found(cards, search, locale, folded), `${search} in ${locale}`).toEqual(found(cards, search, locale));
    }
    expect(found(edited, 'ılık', 'tr-TR', folded)).toEqual(['card:cc']);
    // Folded for Turkish before, the dotless i is not found in English.
    expect(found(first, 'ı', 'en-US', folded)).toEqual([]);
  });
});
