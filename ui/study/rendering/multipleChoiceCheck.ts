import { type ChoiceOption, type MultipleChoiceContent, correctChoiceOptions } from '../../notes/content/multipleChoice';
import type { RandomSource } from '../pickNextCardIndex';

/** Right only when exactly the correct options are selected. */
export function isChoiceSelectionCorrect(content: MultipleChoiceContent, selected: ReadonlySet<string>): boolean {
  const correct = new Set(correctChoiceOptions(content).map((option) => option.id));
  return correct.size === selected.size && [...correct].every((id) => selected.has(id));
}

/** Never answers the stored order for two or more options, so the position of an option gives nothing away. */
export function shuffleOptions(options: readonly ChoiceOption[], random: RandomSource = Math.random): ChoiceOption[] {
  const shuffled = [...options];
  for (let index = shuffled.length - 1; index >= 1; index -= 1) {
    const other = Math.floor(random() * (index + 1));
    [shuffled[index], shuffled[other]] = [shuffled[other], shuffled[index]];
  }
  if (shuffled.length >= 2 && shuffled.every((option, index) => option === options[index])) {
    [shuffled[0], shuffled[1]] = [shuffled[1], shuffled[0]];
  }
  return shuffled;
}
