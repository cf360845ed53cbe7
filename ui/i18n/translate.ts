import { DICTIONARIES, type TranslationKey } from './dictionaries';
import type { SupportedLanguage } from './languages';

export type TranslationParams = Readonly<Record<string, string | number>>;

const PLACEHOLDER = /\{\{([^{}]+)\}\}/g;

// One pass over the text: a value that itself contains "{{name}}" (a deck named so, say) is shown
// as typed and never filled in a second time.
export function fillPlaceholders(text: string, params: TranslationParams): string {
  return text.replace(PLACEHOLDER, (placeholder, name: string) =>
    Object.hasOwn(params, name) ? String(params[name]) : placeholder,
  );
}

// A key missing from a dictionary can only come from an unchecked cast; it reads as the key itself.
export function translate(language: SupportedLanguage, key: TranslationKey, params?: TranslationParams): string {
  const dictionary: Readonly<Record<string, string | undefined>> = DICTIONARIES[language];
  const text = dictionary[key] ?? key;
  return params === undefined ? text : fillPlaceholders(text, params);
}
