import { afterEach, describe, expect, it, vi } from 'vitest';
import { documentLanguage, languageOfTag, translateText } from './documentLanguage';

describe('languageOfTag', () => {
  it.each([
    ['en', 'en'],
    ['en-US', 'en'],
    [' FR-ca ', 'fr'],
    ['es', 'es'],
    ['de-AT', 'de'],
    ['it', 'de'],
    ['', 'de'],
    [null, 'de'],
    [undefined, 'de'],
  ])('%j gives %s', (tag, expected) => {
    expect(languageOfTag(tag)).toBe(expected);
  });
});

describe('translateText', () => {
  const withDocumentLanguage = (lang: string) => vi.stubGlobal('document', { documentElement: { lang } });

  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('reads German while the document is French', () => {
    withDocumentLanguage('fr');
    expect(documentLanguage()).toBe('fr');
    expect(translateText('imageValidation.tooLarge')).toBe('Das Bild darf maximal 10 MB groß sein.');
  });

  it('reads English while the document is American English', () => {
    withDocumentLanguage('en-US');
    expect(translateText('imageValidation.unsupportedType')).toBe('Only PNG, JPEG and WebP are supported.');
    expect(translateText('right.inMinutes', { count: 5 })).toBe('in 5 min');
  });

  it('reads German without a document', () => {
    expect(globalThis.document).toBeUndefined();
    expect(translateText('common.due')).toBe('fällig');
  });
});
