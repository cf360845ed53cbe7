import type { TextsOf } from './textsOf';

export const de = {
  'imageValidation.unsupportedType': 'Nur PNG, JPEG und WebP werden unterstützt.',
  'imageValidation.tooLarge': 'Das Bild darf maximal 10 MB groß sein.',
} as const;

export const en: TextsOf<typeof de> = {
  'imageValidation.unsupportedType': 'Only PNG, JPEG and WebP are supported.',
  'imageValidation.tooLarge': 'The image must not exceed 10 MB.',
};
