import { isJsonObject } from './jsonObject';

export interface ReverseContent {
  sideA: string;
  sideB: string;
}

export interface ReverseVariant {
  templateKey: 'reverse:a-to-b' | 'reverse:b-to-a';
  front: string;
  back: string;
}

export function normalizeReverseContent(value: unknown, fallbackA = '', fallbackB = ''): ReverseContent {
  const record = isJsonObject(value) ? value : {};
  return {
    sideA: typeof record.sideA === 'string' ? record.sideA : fallbackA,
    sideB: typeof record.sideB === 'string' ? record.sideB : fallbackB,
  };
}

/** Reads a reverse card's note, falling back to the card's own texts. */
export function toReverseContent(value: unknown, front: string, back: string): ReverseContent {
  return normalizeReverseContent(value, front, back);
}

export function isReverseContentValid(content: ReverseContent): boolean {
  return content.sideA.trim() !== '' && content.sideB.trim() !== '';
}

export function deriveReverseVariants(content: ReverseContent): ReverseVariant[] {
  const sideA = content.sideA.trim();
  const sideB = content.sideB.trim();
  if (sideA === '' || sideB === '') return [];
  return [
    { templateKey: 'reverse:a-to-b', front: sideA, back: sideB },
    { templateKey: 'reverse:b-to-a', front: sideB, back: sideA },
  ];
}
