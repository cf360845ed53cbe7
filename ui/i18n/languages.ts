// The language table and the choice of a language. Only German and English have texts;
// French and Spanish are valid settings values that read German.

export type LanguageCode = 'de' | 'en' | 'fr' | 'es';

export type SupportedLanguage = 'de' | 'en';

export interface LanguageInfo {
  readonly code: LanguageCode;
  readonly bcp47: string;
  readonly nativeName: string;
  readonly englishName: string;
  readonly enabled: boolean;
}

export const LANGUAGES: { readonly [Code in LanguageCode]: LanguageInfo & { readonly code: Code } } = {
  de: { code: 'de', bcp47: 'de-DE', nativeName: 'Deutsch', englishName: 'German', enabled: true },
  en: { code: 'en', bcp47: 'en-US', nativeName: 'English', englishName: 'English', enabled: true },
  fr: { code: 'fr', bcp47: 'fr-FR', nativeName: 'Français', englishName: 'French', enabled: false },
  es: { code: 'es', bcp47: 'es-ES', nativeName: 'Español', englishName: 'Spanish', enabled: false },
};

export const ALL_LANGUAGES: readonly LanguageInfo[] = [LANGUAGES.de, LANGUAGES.en, LANGUAGES.fr, LANGUAGES.es];

export const SUPPORTED_LANGUAGES: readonly SupportedLanguage[] = ['de', 'en'];

export const ENABLED_LANGUAGES: readonly LanguageInfo[] = SUPPORTED_LANGUAGES.map((code) => LANGUAGES[code]);

const DEFAULT_LANGUAGE: SupportedLanguage = 'de';

export function isSupportedLanguage(value: unknown): value is SupportedLanguage {
  return typeof value === 'string' && (SUPPORTED_LANGUAGES as readonly string[]).includes(value);
}

export function normalizeLanguage(value: unknown): SupportedLanguage {
  return isSupportedLanguage(value) ? value : DEFAULT_LANGUAGE;
}

// The primary subtag of a browser tag: " en_GB " and "EN-gb" both give "en".
function primarySubtag(tag: string): string {
  return tag.trim().toLowerCase().split(/[-_]/, 1)[0];
}

export function pickPreferredLanguage(tags: readonly string[]): SupportedLanguage {
  for (const tag of tags) {
    const code = primarySubtag(tag);
    if (isSupportedLanguage(code)) return code;
  }
  return DEFAULT_LANGUAGE;
}

export function getLanguageInfo(code: LanguageCode): LanguageInfo {
  return LANGUAGES[code];
}

export function getLocale(code: LanguageCode): string {
  return LANGUAGES[code].bcp47;
}
