/** A cloze question cut around the sentence that holds its first gap. */
export interface ClozeQuestionParts {
  before: string;
  sentence: string;
  after: string;
}

const BOLD_BRACKET = /\*\*(\[[^\]]+\])\*\*/g;
const PLACEHOLDER = /(?:`|\*\*)\[[^\]]+\](?:`|\*\*)/;
const SENTENCE_MARKS = new Set(['.', '!', '?']);

function isWhiteSpace(character: string | undefined): boolean {
  return character !== undefined && /\s/u.test(character);
}

/** A hidden gap written in bold is drawn like one written as code. */
export function boldBracketsAsCode(text: string): string {
  return text.replace(BOLD_BRACKET, '`$1`');
}

function sentenceStart(text: string, placeholderStart: number): number {
  for (let index = placeholderStart - 1; index >= 0; index -= 1) {
    if (text[index] === '\n') return index + 1;
    if (SENTENCE_MARKS.has(text[index]) && isWhiteSpace(text[index + 1])) return index + 1;
  }
  return 0;
}

function sentenceEnd(text: string, placeholderEnd: number): number {
  for (let index = placeholderEnd; index < text.length; index += 1) {
    if (text[index] === '\n') return index;
    if (SENTENCE_MARKS.has(text[index]) && (index + 1 === text.length || isWhiteSpace(text[index + 1]))) return index + 1;
  }
  return text.length;
}

export function splitClozeQuestion(question: string): ClozeQuestionParts {
  const text = boldBracketsAsCode(question);
  const placeholder = PLACEHOLDER.exec(text);
  if (!placeholder) return { before: '', sentence: text.trim(), after: '' };
  const start = sentenceStart(text, placeholder.index);
  const end = sentenceEnd(text, placeholder.index + placeholder[0].length);
  return {
    before: text.slice(0, start).trim(),
    sentence: boldBracketsAsCode(text.slice(start, end).trim()),
    after: text.slice(end).trim(),
  };
}
