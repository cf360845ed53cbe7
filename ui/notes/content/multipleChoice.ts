import { isJsonObject } from './jsonObject';

export interface ChoiceOption {
  id: string;
  text: string;
  correct: boolean;
}

export interface MultipleChoiceContent {
  prompt: string;
  options: ChoiceOption[];
  explanation: string;
  allowMultiple: boolean;
}

export const DEFAULT_CHOICE_OPTION_IDS = ['option-a', 'option-b', 'option-c', 'option-d'] as const;

const MINIMUM_OPTIONS = 2;
const BACK_TEXT_SEPARATOR = ' | ';

function emptyDefaultOptions(): ChoiceOption[] {
  return DEFAULT_CHOICE_OPTION_IDS.map((id) => ({ id, text: '', correct: false }));
}

export function createEmptyMultipleChoiceContent(prompt = ''): MultipleChoiceContent {
  return { prompt, options: emptyDefaultOptions(), explanation: '', allowMultiple: false };
}

/** `index` is the position in the stored array, dropped entries included. */
export function normalizeChoiceOption(value: unknown, index: number): ChoiceOption | null {
  if (!isJsonObject(value)) return null;
  const { id, text, correct } = value;
  return {
    id: typeof id === 'string' && id.trim() !== '' ? id : `option-${index + 1}`,
    text: typeof text === 'string' ? text : '',
    correct: correct === true,
  };
}

export function normalizeMultipleChoiceContent(value: unknown, fallbackPrompt = ''): MultipleChoiceContent {
  if (!isJsonObject(value)) return createEmptyMultipleChoiceContent(fallbackPrompt);
  const stored = Array.isArray(value.options) ? value.options : [];
  const options = stored
    .map((option, index) => normalizeChoiceOption(option, index))
    .filter((option): option is ChoiceOption => option !== null);
  return {
    prompt: typeof value.prompt === 'string' ? value.prompt : fallbackPrompt,
    options: options.length < MINIMUM_OPTIONS ? emptyDefaultOptions() : options,
    explanation: typeof value.explanation === 'string' ? value.explanation : '',
    allowMultiple: value.allowMultiple === true,
  };
}

/** Reads a multiple-choice card's note, falling back to the card's front as prompt. */
export function toMultipleChoiceContent(value: unknown, front: string): MultipleChoiceContent {
  return normalizeMultipleChoiceContent(value, front);
}

export function parseMultipleChoiceContent(text: string): MultipleChoiceContent {
  if (text.trim() === '') return createEmptyMultipleChoiceContent();
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return createEmptyMultipleChoiceContent();
  }
  return normalizeMultipleChoiceContent(value);
}

export function serializeMultipleChoiceContent(value: unknown): string {
  return JSON.stringify(normalizeMultipleChoiceContent(value));
}

/** A, B, C, … by position. */
export function optionLetter(index: number): string {
  return String.fromCharCode(65 + index);
}

export function correctChoiceOptions(content: MultipleChoiceContent): ChoiceOption[] {
  return content.options.filter((option) => option.correct);
}

export function isMultipleChoiceContentValid(content: MultipleChoiceContent): boolean {
  const filled = content.options.filter((option) => option.text.trim() !== '');
  const correct = filled.filter((option) => option.correct);
  if (content.prompt.trim() === '') return false;
  if (filled.length !== content.options.length || filled.length < MINIMUM_OPTIONS) return false;
  if (correct.length < 1 || correct.length >= filled.length) return false;
  return content.allowMultiple || correct.length === 1;
}

export function multipleChoiceBackText(content: MultipleChoiceContent): string {
  return correctChoiceOptions(content)
    .map((option) => option.text)
    .join(BACK_TEXT_SEPARATOR);
}

/** The form a multiple-choice note is saved in; refuses content the learner could not answer. */
export function prepareMultipleChoiceContent(value: unknown): MultipleChoiceContent {
  const normalized = normalizeMultipleChoiceContent(value);
  const prepared: MultipleChoiceContent = {
    prompt: normalized.prompt.trim(),
    options: normalized.options.map((option) => ({ ...option, text: option.text.trim() })),
    explanation: normalized.explanation.trim(),
    allowMultiple: normalized.allowMultiple,
  };
  if (!isMultipleChoiceContentValid(prepared)) throw new Error('Multiple Choice is incomplete.');
  return prepared;
}
