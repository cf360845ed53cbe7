import { describe, expect, it } from 'vitest';
import type { DeckCard, LearningItem } from '../../notes/service';
import { listKeyTarget, upkeepSelection, type ListKey } from './itemSelection';

function item(id: string, cardIds: string[]): LearningItem {
  const cards = cardIds.map((cardId) => ({ id: cardId }) as DeckCard);
  return { id, noteId: null, type: 'basic', cards, representative: cards[0], createdAt: '' };
}

const items = [item('note:a', ['a1', 'a2']), item('note:b', ['b1'])];

describe('upkeepSelection', () => {
  it.each([
    ['no items: none', [], 'note:a', null],
    ['a present item stays', items, 'note:b', 'note:b'],
    ['a card id selects the item that holds it', items, 'a2', 'note:a'],
    ['a vanished item falls back to the first', items, 'note:gone', 'note:a'],
    ['nothing selected yet: the first', items, null, 'note:a'],
  ])('%s', (_, list, selected, expected) => {
    expect(upkeepSelection(list, selected)).toBe(expected);
  });
});

describe('listKeyTarget', () => {
  it.each<[ListKey, number, number]>([
    ['ArrowDown', -1, 0],
    ['ArrowDown', 1, 2],
    ['ArrowDown', 3, 3],
    ['ArrowUp', -1, 0],
    ['ArrowUp', 0, 0],
    ['ArrowUp', 2, 1],
    ['Home', 2, 0],
    ['End', -1, 3],
  ])('%s from %i in four items goes to %i', (key, from, to) => {
    expect(listKeyTarget(key, from, 4)).toBe(to);
  });
});
