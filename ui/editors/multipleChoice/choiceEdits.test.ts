import { describe, expect, it } from 'vitest';
import { type MultipleChoiceContent, createEmptyMultipleChoiceContent } from '../../notes/content';
import { addOption, removeOption, setAllowMultiple, toggleCorrectOption } from './choiceEdits';

const content = (flags: boolean[], allowMultiple = false): MultipleChoiceContent => ({
  prompt: 'P',
  options: flags.map((correct, index) => ({ id: `o${index}`, text: `t${index}`, correct })),
  explanation: '',
  allowMultiple,
});
const flags = (value: MultipleChoiceContent) => value.options.map((option) => option.correct);

describe('multiple-choice edits', () => {
  it.each([
    ['single mode makes the clicked option the only correct one', content([true, false, false]), 'o2', [false, false, true]],
    ['single mode keeps a correct option correct when clicked again', content([true, false]), 'o0', [true, false]],
    ['multiple mode flips the clicked flag', content([true, true, false], true), 'o1', [true, false, false]],
  ])('%s', (_name, start, id, expected) => {
    expect(flags(toggleCorrectOption(start, id))).toEqual(expected);
  });

  it('switching to single keeps only the first correct option; switching to multiple changes none', () => {
    const two = content([false, true, true]);
    expect(flags(setAllowMultiple(two, false))).toEqual([false, true, false]);
    expect(setAllowMultiple(content([true, true]), true)).toEqual(content([true, true], true));
  });

  it('never goes below two or above eight options', () => {
    let value = createEmptyMultipleChoiceContent();
    for (let added = 0; added < 6; added += 1) value = addOption(value, `new-${added}`);
    expect(value.options).toHaveLength(8);
    expect(value.options.at(-1)).toEqual({ id: 'new-3', text: '', correct: false });

    let shrinking = content([true, false, false]);
    shrinking = removeOption(shrinking, 'o1');
    shrinking = removeOption(shrinking, 'o0');
    expect(shrinking.options.map((option) => option.id)).toEqual(['o0', 'o2']);
  });
});
