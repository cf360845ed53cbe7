import { CARD_TYPES, type CardType } from '../../notes/content';
import type { TranslationKey } from '../../i18n';

export interface CardTypeOption {
  type: CardType;
  labelKey: TranslationKey;
  descriptionKey: TranslationKey;
}

const TEXT_KEYS: Record<CardType, { labelKey: TranslationKey; descriptionKey: TranslationKey }> = {
  basic: { labelKey: 'cardTypes.basic.label', descriptionKey: 'cardTypes.basic.description' },
  'typed-recall': { labelKey: 'cardTypes.typedRecall.label', descriptionKey: 'cardTypes.typedRecall.description' },
  cloze: { labelKey: 'cardTypes.cloze.label', descriptionKey: 'cardTypes.cloze.description' },
  'image-occlusion': {
    labelKey: 'cardTypes.imageOcclusion.label',
    descriptionKey: 'cardTypes.imageOcclusion.description',
  },
  reverse: { labelKey: 'cardTypes.reverse.label', descriptionKey: 'cardTypes.reverse.description' },
  'multiple-choice': {
    labelKey: 'cardTypes.multipleChoice.label',
    descriptionKey: 'cardTypes.multipleChoice.description',
  },
};

/** Every type can be created, in the order of the type list. */
export const CARD_TYPE_OPTIONS: readonly CardTypeOption[] = CARD_TYPES.map((type) => ({ type, ...TEXT_KEYS[type] }));

export function cardTypeOption(type: CardType): CardTypeOption {
  return CARD_TYPE_OPTIONS.find((option) => option.type === type) ?? CARD_TYPE_OPTIONS[0];
}
