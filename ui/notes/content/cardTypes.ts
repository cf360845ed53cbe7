export const CARD_TYPES = ['basic', 'typed-recall', 'cloze', 'image-occlusion', 'reverse', 'multiple-choice'] as const;

export type CardType = (typeof CARD_TYPES)[number];

/** Also the template key of a card whose key is missing. */
export const DEFAULT_CARD_TYPE: CardType = 'basic';

export function isCardType(value: unknown): value is CardType {
  return typeof value === 'string' && (CARD_TYPES as readonly string[]).includes(value);
}

/** A stored type outside the six reads as basic. */
export function cardTypeOrDefault(value: unknown): CardType {
  return isCardType(value) ? value : DEFAULT_CARD_TYPE;
}

export function templateKeyOrDefault(value: string | null | undefined): string {
  return value ?? DEFAULT_CARD_TYPE;
}
