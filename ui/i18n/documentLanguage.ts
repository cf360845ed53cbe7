import type { TranslationKey } from './dictionaries';
import { ALL_LANGUAGES, normalizeLanguage, type LanguageCode } from './languages';
import { translate, type TranslationParams } from './translate';

// "en-US" gives "en", "FR" gives "fr"; anything outside the language table gives "de".
export function languageOfTag(tag: string | null | undefined): LanguageCode {
  const primary = (tag ?? '').trim().toLowerCase().split('-', 1)[0];
  const known = ALL_LANGUAGES.find((language) => language.code === primary);
  return known ? known.code : 'de';
}

export function documentLanguage(): LanguageCode {
  return languageOfTag(globalThis.document?.documentElement?.lang);
}

// For code outside any view; it follows the language attribute the frame keeps on the document.
export function translateText(key: TranslationKey, params?: TranslationParams): string {
  return translate(normalizeLanguage(documentLanguage()), key, params);
}
