import { describe, expect, it } from 'vitest';
import type { ChoiceOption, MultipleChoiceContent } from '../../notes/content/multipleChoice';
import { seededRandom } from '../testing/seededRandom';
import { isChoiceSelectionCorrect, shuffleOptions } from './multipleChoiceCheck';

const option = (id: string, correct = false): ChoiceOption => ({ id, text: `text ${id}`, correct });
const content = (options: ChoiceOption[], allowMultiple = false): MultipleChoiceContent => ({
  prompt: 'Which?',
  options,
  explanation: '',
  allowMultiple,
});

describe('isChoiceSelectionCorrect', () => {
  const multiple = content([option('a', true), option('b'), option('c', true)], true);
  it.each([
    ['exactly the correct set', multiple, ['a', 'c'], true],
    ['a superset', multiple, ['a', 'b', 'c'], false],
    ['a subset', multiple, ['c'], false],
    ['nothing selected', multiple, [], false],
    ['the one correct option', content([option('a'), option('b', true)]), ['b'], true],
    ['a wrong single option', content([option('a'), option('b', true)]), ['a'], false],
  ])('%s', (_name, given, selected, correct) => {
    expect(isChoiceSelectionCorrect(given, new Set(selected))).toBe(correct);
  });
});

describe('shuffleOptions', () => {
  it('always reverses two options', () => {
    const options = [option('a'), option('b')];
    for (const draw of [0, 0.3, 0.5, 0.9999]) {
      expect(shuffleOptions(options, () => draw).map((shown) => shown.id)).toEqual(['b', 'a']);
    }
  });

  it('swaps the first two when the draws would keep the stored order', () => {
    // Drawing 0.9999 picks the last position each step, which leaves every option in place.
    const options = [option('a'), option('b'), option('c'), option('d')];
    expect(shuffleOptions(options, () => 0.9999).map((shown) => shown.id)).toEqual(['b', 'a', 'c', 'd']);
  });

  it('keeps every option once, never in the stored order, and leaves the input alone', () => {
    const options = ['a', 'b', 'c', 'd'].map((id) => option(id));
    const random = seededRandom(7);
    for (let round = 0; round < 200; round += 1) {
      const shuffled = shuffleOptions(options, random);
      expect([...shuffled].sort((x, y) => x.id.localeCompare(y.id))).toEqual(options);
      expect(shuffled.map((shown) => shown.id)).not.toEqual(['a', 'b', 'c', 'd']);
    }
    expect(options.map((shown) => shown.id)).toEqual(['a', 'b', 'c', 'd']);
  });

  it('follows the swaps of the draws from the last position down', () => {
    // i = 2: floor(0 * 3) = 0 swaps a and c; i = 1: floor(0.6 * 2) = 1 leaves b.
    const draws = [0, 0.6];
    const shuffled = shuffleOptions([option('a'), option('b'), option('c')], () => draws.shift()!);
    expect(shuffled.map((shown) => shown.id)).toEqual(['c', 'b', 'a']);
  });
});
