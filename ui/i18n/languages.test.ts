import { describe, expect, it } from 'vitest';
import {
  ENABLED_LANGUAGES,
  getLanguageInfo,
  getLocale,
  isSupportedLanguage,
  normalizeLanguage,
  pickPreferredLanguage,
} from './languages';

describe('pickPreferredLanguage', () => {
  it.each([
    [[], 'de'],
    [['fr-FR'], 'de'],
    [['  de-AT  '], 'de'],
    [['fr-FR', 'en-GB', 'de-DE'], 'en'],
    [['EN_US'], 'en'],
    [['es', 'it', 'de_CH', 'en'], 'de'],
    [['english', ''], 'de'],
    [['En'], 'en'],
  ])('%j gives %s', (tags, expected) => {
    expect(pickPreferredLanguage(tags)).toBe(expected);
  });
});

describe('normalizeLanguage', () => {
  it.each([
    ['fr', 'de'],
    ['es', 'de'],
    ['en', 'en'],
    ['de', 'de'],
    ['EN', 'de'],
    ['en-US', 'de'],
    [undefined, 'de'],
    [null, 'de'],
    [7, 'de'],
  ])('%j gives %s', (value, expected) => {
    expect(normalizeLanguage(value)).toBe(expected);
    expect(isSupportedLanguage(value)).toBe(value === expected);
  });
});

describe('language table', () => {
  it('offers German, then English', () => {
    expect(ENABLED_LANGUAGES.map((language) => [language.code, language.nativeName])).toEqual([
      ['de', 'Deutsch'],
      ['en', 'English'],
    ]);
  });

  it('knows the locale of every code, also of those without texts', () => {
    expect((['de', 'en', 'fr', 'es'] as const).map((code) => getLocale(code))).toEqual(['de-DE', 'en-US', 'fr-FR', 'es-ES']);
    expect(getLanguageInfo('fr')).toMatchObject({ nativeName: 'Français', englishName: 'French', enabled: false });
  });
});
