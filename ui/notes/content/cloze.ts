import { isJsonObject } from './jsonObject';

export interface ClozeContent {
  text: string;
}

export interface ClozeDeletion {
  number: number;
  /** Raw text between the separator and the hint or the closing braces. */
  answer: string;
  hint: string | null;
  /** Index of the opening braces. */
  start: number;
  /** Index just after the closing braces. */
  end: number;
}

export interface ClozeVariant {
  number: number;
  templateKey: string;
  front: string;
  back: string;
  answers: string[];
}

const OPENING = '{{c';
const SEPARATOR = '::';
const CLOSING = '}}';
const HIDDEN_PLACEHOLDER = '`[\u2026]`';

function isAsciiDigit(code: number): boolean {
  return code >= 48 && code <= 57;
}

export function parseClozeDeletionAt(text: string, index: number): ClozeDeletion | null {
  if (!text.startsWith(OPENING, index)) return null;
  const digitsStart = index + OPENING.length;
  let cursor = digitsStart;
  while (cursor < text.length && isAsciiDigit(text.charCodeAt(cursor))) cursor += 1;
  if (cursor === digitsStart) return null;
  const number = Number(text.slice(digitsStart, cursor));
  // A number too large to be written back exactly would give a card key no one can read again.
  if (!Number.isSafeInteger(number) || number < 1) return null;
  if (!text.startsWith(SEPARATOR, cursor)) return null;

  const answerStart = cursor + SEPARATOR.length;
  let depth = 0;
  let separatorAt = -1;
  for (let position = answerStart; position < text.length;) {
    if (depth === 0 && text.startsWith(CLOSING, position)) {
      const answerEnd = separatorAt >= 0 ? separatorAt : position;
      return {
        number,
        answer: text.slice(answerStart, answerEnd),
        hint: separatorAt >= 0 ? text.slice(separatorAt + SEPARATOR.length, position) : null,
        start: index,
        end: position + CLOSING.length,
      };
    }
    if (depth === 0 && separatorAt < 0 && text.startsWith(SEPARATOR, position)) {
      separatorAt = position;
      position += SEPARATOR.length;
      continue;
    }
    const character = text[position];
    if (character === '{') depth += 1;
    else if (character === '}' && depth > 0) depth -= 1;
    position += 1;
  }
  return null;
}

export function parseClozeDeletions(text: string): ClozeDeletion[] {
  const deletions: ClozeDeletion[] = [];
  let index = 0;
  while (index < text.length) {
    const deletion = parseClozeDeletionAt(text, index);
    if (deletion) {
      deletions.push(deletion);
      index = deletion.end;
    } else {
      index += 1;
    }
  }
  return deletions;
}

/** Gap numbers in order of first appearance; a gap with a blank answer makes no card. */
export function clozeNumbers(text: string): number[] {
  const numbers = new Set<number>();
  for (const deletion of parseClozeDeletions(text)) {
    if (deletion.answer.trim() !== '') numbers.add(deletion.number);
  }
  return [...numbers];
}

export function nextClozeNumber(text: string): number {
  const numbers = clozeNumbers(text);
  return numbers.length === 0 ? 1 : Math.max(...numbers) + 1;
}

export function isClozeTextValid(text: string): boolean {
  if (text.trim() === '') return false;
  const deletions = parseClozeDeletions(text);
  return deletions.length > 0 && deletions.every((deletion) => deletion.answer.trim() !== '');
}

function hiddenGapText(deletion: ClozeDeletion): string {
  const hint = deletion.hint?.trim() ?? '';
  return hint === '' ? HIDDEN_PLACEHOLDER : `\`[${hint}]\``;
}

export function renderClozeText(text: string, number: number, revealAll: boolean): string {
  let rendered = '';
  let copiedUpTo = 0;
  for (const deletion of parseClozeDeletions(text)) {
    rendered += text.slice(copiedUpTo, deletion.start);
    const hidden = !revealAll && deletion.number === number;
    rendered += hidden ? hiddenGapText(deletion) : deletion.answer;
    copiedUpTo = deletion.end;
  }
  return rendered + text.slice(copiedUpTo);
}

export function clozeQuestionText(text: string, number: number): string {
  return renderClozeText(text, number, false);
}

export function clozeAnswerText(text: string, number: number): string {
  return renderClozeText(text, number, true);
}

export function clozeAnswers(text: string, number: number): string[] {
  return parseClozeDeletions(text)
    .filter((deletion) => deletion.number === number)
    .map((deletion) => deletion.answer.trim())
    .filter((answer) => answer !== '');
}

export function deriveClozeVariants(text: string): ClozeVariant[] {
  const trimmed = text.trim();
  return clozeNumbers(trimmed).map((number) => ({
    number,
    templateKey: `cloze:c${number}`,
    front: clozeQuestionText(trimmed, number),
    back: clozeAnswerText(trimmed, number),
    answers: clozeAnswers(trimmed, number),
  }));
}

export function clozeNumberFromTemplateKey(key: string): number | null {
  const match = /^cloze:c([1-9]\d*)$/.exec(key);
  return match ? Number(match[1]) : null;
}

/** The note's cloze text, or the card's back for a card whose note holds none. */
export function clozeTextFromNote(noteContent: unknown, fallback: string): string {
  return isJsonObject(noteContent) && typeof noteContent.text === 'string' ? noteContent.text : fallback;
}
