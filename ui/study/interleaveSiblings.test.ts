import { describe, expect, it } from 'vitest';
import { SiblingInterleaving, interleaveSiblings } from './interleaveSiblings';
import type { RandomSource } from './pickNextCardIndex';
import { type SiblingCard, siblingKey } from './studyCard';
import { interleaveLiterally } from './testing/interleaveLiterally';
import { seededRandom } from './testing/seededRandom';

const constant =
  (value: number): RandomSource =>
  () =>
    value;

/** "A1" is the first card of note A; a name without a digit is a card without a note. */
function deck(...names: string[]): SiblingCard[] {
  return names.map((name) => ({ id: name, noteId: /\d/.test(name) ? name.replace(/\d+$/, '') : null }));
}
const ids = (cards: readonly SiblingCard[]) => cards.map((card) => card.id);

const orders: Array<[string, number, SiblingCard[], string[]]> = [
  ['two siblings and a stranger', 0, deck('A1', 'A2', 'B1'), ['A1', 'B1', 'A2']],
  ['two siblings and a stranger', 0.9999, deck('A1', 'A2', 'B1'), ['B1', 'A2', 'A1']],
  ['three notes', 0, deck('A1', 'A2', 'A3', 'B1', 'B2', 'C1'), ['A1', 'B1', 'C1', 'A2', 'B2', 'A3']],
  ['three notes', 0.9999, deck('A1', 'A2', 'A3', 'B1', 'B2', 'C1'), ['C1', 'B2', 'A3', 'B1', 'A2', 'A1']],
  ['one note only', 0, deck('A1', 'A2', 'A3'), ['A1', 'A2', 'A3']],
  ['one note only', 0.9999, deck('A1', 'A2', 'A3'), ['A3', 'A2', 'A1']],
  ['cards without notes', 0.9999, deck('x', 'y', 'z'), ['z', 'y', 'x']],
  ['nothing due', 0, [], []],
];

describe('interleaveSiblings', () => {
  it.each(orders)('orders %s with a source always giving %f', (_name, value, cards, expected) => {
    expect(ids(interleaveSiblings(cards, constant(value)))).toEqual(expected);
    expect(ids(interleaveLiterally(cards, constant(value)))).toEqual(expected);
  });

  it('keeps A, B, A when an A card comes first and lets the A cards meet when B comes first', () => {
    const cards = deck('A1', 'A2', 'B1');
    for (let seed = 1; seed <= 40; seed += 1) {
      const keys = interleaveSiblings(cards, seededRandom(seed)).map((card) => card.noteId);
      expect(keys).toEqual(keys[0] === 'A' ? ['A', 'B', 'A'] : ['B', 'A', 'A']);
    }
  });

  it('returns a new list and leaves the input alone', () => {
    const cards = deck('A1', 'B1');
    const result = interleaveSiblings(cards, constant(0.5));
    expect(result).not.toBe(cards);
    expect(ids(cards)).toEqual(['A1', 'B1']);
  });
});

/** A due-ordered deck whose notes have 1 to `largestNote` cards, siblings scattered through it. */
function randomDeck(random: RandomSource, size: number, largestNote: number, bigNoteShare = 0): SiblingCard[] {
  const cards: SiblingCard[] = [];
  let note = 0;
  const bigNote = Math.floor(size * bigNoteShare);
  for (let index = 0; index < bigNote; index += 1) cards.push({ id: `big-${index}`, noteId: 'big' });
  while (cards.length < size) {
    note += 1;
    const count = 1 + Math.floor(random() * largestNote);
    const withoutNote = random() < 0.1;
    for (let index = 0; index < count && cards.length < size; index += 1) {
      cards.push({ id: `n${note}-${index}`, noteId: withoutNote ? null : `n${note}` });
    }
  }
  for (let index = cards.length - 1; index > 0; index -= 1) {
    const other = Math.floor(random() * (index + 1));
    [cards[index], cards[other]] = [cards[other], cards[index]];
  }
  return cards;
}

describe('the fast interleaving against the literal one', () => {
  const decks: Array<[string, number, number, number]> = [
    ['small notes', 60, 10, 0],
    ['larger decks of small notes', 400, 10, 0],
    ['mostly pairs', 300, 2, 0],
    ['one note holding most cards', 300, 3, 0.6],
    ['notes of up to forty cards', 400, 40, 0],
  ];

  it.each(decks)('picks the same cards for %s', (_name, size, largestNote, bigNoteShare) => {
    for (let seed = 1; seed <= 25; seed += 1) {
      const cards = randomDeck(seededRandom(seed), size, largestNote, bigNoteShare);
      const fast = ids(interleaveSiblings(cards, seededRandom(seed * 7919)));
      const literal = ids(interleaveLiterally(cards, seededRandom(seed * 7919)));
      expect(fast, `deck seed ${seed}`).toEqual(literal);
    }
  });

  it.each([0, 0.5, 0.9999])('picks the same cards with a source always giving %f', (value) => {
    const cards = randomDeck(seededRandom(99), 500, 10, 0.3);
    expect(ids(interleaveSiblings(cards, constant(value)))).toEqual(ids(interleaveLiterally(cards, constant(value))));
  });

  it('draws from the random source once per card, as the literal one does', () => {
    const counting = (calls: { count: number }): RandomSource => {
      const random = seededRandom(5);
      return () => {
        calls.count += 1;
        return random();
      };
    };
    const cards = randomDeck(seededRandom(3), 200, 10);
    const fast = { count: 0 };
    const literal = { count: 0 };
    interleaveSiblings(cards, counting(fast));
    interleaveLiterally(cards, counting(literal));
    expect(fast.count).toBe(200);
    expect(literal.count).toBe(200);
  });

  it('places the same cards a part at a time, across several parts, as in one go', () => {
    for (const size of [0, 1, 12_345]) {
      const cards = randomDeck(seededRandom(size + 1), size, 3, 0.05);
      const keys = cards.map((card) => siblingKey(card));
      const numbers = new Map(keys.map((key) => [key, 0]));
      [...numbers.keys()].forEach((key, number) => numbers.set(key, number));
      const interleaving = new SiblingInterleaving(
        cards,
        Int32Array.from(keys, (key) => numbers.get(key)!),
        numbers.size,
        seededRandom(11),
      );
      const parts = [interleaving.take(1), interleaving.take(200), interleaving.take(5_000), interleaving.take(size)];
      expect(interleaving.done).toBe(true);
      expect(interleaving.take(10)).toEqual([]);
      expect(ids(parts.flat())).toEqual(ids(interleaveSiblings(cards, seededRandom(11))));
    }
  });
});
