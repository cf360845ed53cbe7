export interface TypedRecallContent {
  prompt: string;
  expectedAnswer: string;
  acceptedAnswers: string[];
  caseSensitive: boolean;
}

export function normalizeAcceptedAnswers(answers: readonly string[]): string[] {
  const trimmed = answers.map((answer) => answer.trim()).filter((answer) => answer !== '');
  return [...new Set(trimmed)];
}

export function normalizeTypedRecallContent(content: TypedRecallContent): TypedRecallContent {
  return {
    prompt: content.prompt.trim(),
    expectedAnswer: content.expectedAnswer.trim(),
    acceptedAnswers: normalizeAcceptedAnswers(content.acceptedAnswers),
    caseSensitive: content.caseSensitive,
  };
}
