import type { ChoiceOption, MultipleChoiceContent } from '../../notes/content';

export const MIN_CHOICE_OPTIONS = 2;
export const MAX_CHOICE_OPTIONS = 8;

/** Single mode: the clicked option becomes the only correct one. Multiple mode: its flag flips. */
export function toggleCorrectOption(content: MultipleChoiceContent, optionId: string): MultipleChoiceContent {
  const options = content.options.map((option) => {
    if (content.allowMultiple) return option.id === optionId ? { ...option, correct: !option.correct } : option;
    return { ...option, correct: option.id === optionId };
  });
  return { ...content, options };
}

export function canAddOption(content: MultipleChoiceContent): boolean {
  return content.options.length < MAX_CHOICE_OPTIONS;
}

export function canRemoveOption(content: MultipleChoiceContent): boolean {
  return content.options.length > MIN_CHOICE_OPTIONS;
}

export function addOption(content: MultipleChoiceContent, id: string): MultipleChoiceContent {
  if (!canAddOption(content)) return content;
  return { ...content, options: [...content.options, { id, text: '', correct: false }] };
}

export function removeOption(content: MultipleChoiceContent, optionId: string): MultipleChoiceContent {
  if (!canRemoveOption(content)) return content;
  return { ...content, options: content.options.filter((option) => option.id !== optionId) };
}

export function setOptionText(content: MultipleChoiceContent, optionId: string, text: string): MultipleChoiceContent {
  return { ...content, options: content.options.map((option) => (option.id === optionId ? { ...option, text } : option)) };
}

/** Switching to single keeps only the first correct option; switching to multiple changes no option. */
export function setAllowMultiple(content: MultipleChoiceContent, allowMultiple: boolean): MultipleChoiceContent {
  if (allowMultiple) return { ...content, allowMultiple };
  const firstCorrect = content.options.findIndex((option) => option.correct);
  const options: ChoiceOption[] = content.options.map((option, index) => ({
    ...option,
    correct: option.correct && index === firstCorrect,
  }));
  return { ...content, allowMultiple, options };
}
