import { createContext, useContext, useMemo, type ReactNode } from 'react';
import type { TranslationKey } from './dictionaries';
import { getLocale, normalizeLanguage, type SupportedLanguage } from './languages';
import { translate, type TranslationParams } from './translate';

export interface I18nContextValue {
  readonly language: SupportedLanguage;
  readonly locale: string;
  readonly t: (key: TranslationKey, params?: TranslationParams) => string;
}

const I18nContext = createContext<I18nContextValue | null>(null);

export interface I18nProviderProps {
  readonly language: string;
  readonly children?: ReactNode;
}

export function I18nProvider({ language, children }: I18nProviderProps) {
  const normalized = normalizeLanguage(language);
  const value = useMemo<I18nContextValue>(
    () => ({
      language: normalized,
      locale: getLocale(normalized),
      t: (key, params) => translate(normalized, key, params),
    }),
    [normalized],
  );
  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}

export function useI18n(): I18nContextValue {
  const value = useContext(I18nContext);
  if (value === null) throw new Error('useI18n must be used inside I18nProvider.');
  return value;
}
