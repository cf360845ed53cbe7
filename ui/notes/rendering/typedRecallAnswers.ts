import { isJsonObject } from '../content/jsonObject';

export interface TypedRecallAnswers {
  expectedAnswer: string;
  acceptedAnswers: string[];
  caseSensitive: boolean;
}

/** The note's answers when it holds typed-recall content; otherwise the card's back alone, ignoring case. */
export function getTypedRecallAnswers(noteContent: unknown, back: string): TypedRecallAnswers {
  if (isJsonObject(noteContent)) {
    const { prompt, expectedAnswer, acceptedAnswers, caseSensitive } = noteContent;
    if (
      typeof prompt === 'string' &&
      typeof expectedAnswer === 'string' &&
      Array.isArray(acceptedAnswers) &&
      typeof caseSensitive === 'boolean'
    ) {
      const accepted = acceptedAnswers.filter((answer): answer is string => typeof answer === 'string');
      return { expectedAnswer, acceptedAnswers: accepted, caseSensitive };
    }
  }
  return { expectedAnswer: back, acceptedAnswers: [], caseSensitive: false };
}

export function normalizeAnswer(text: string): string {
  return text.normalize('NFKC').trim().replace(/\s+/gu, ' ');
}

export function isTypedAnswerCorrect(input: string, answers: TypedRecallAnswers): boolean {
  const comparable = (text: string) => {
    const normalized = normalizeAnswer(text);
    return answers.caseSensitive ? normalized : normalized.toLowerCase();
  };
  const given = comparable(input);
  if (given === '') return false;
  return [answers.expectedAnswer, ...answers.acceptedAnswers].some((answer) => comparable(answer) === given);
}
