export {
  ALL_LANGUAGES,
  ENABLED_LANGUAGES,
  LANGUAGES,
  SUPPORTED_LANGUAGES,
  getLanguageInfo,
  getLocale,
  isSupportedLanguage,
  normalizeLanguage,
  pickPreferredLanguage,
  type LanguageCode,
  type LanguageInfo,
  type SupportedLanguage,
} from './languages';
export { DICTIONARIES, type Dictionary, type TranslationKey } from './dictionaries';
export { translate, type TranslationParams } from './translate';
export { I18nProvider, useI18n, type I18nContextValue, type I18nProviderProps } from './I18nProvider';
export { documentLanguage, translateText } from './documentLanguage';
export { cardsWord } from './countWords';
