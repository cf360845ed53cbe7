import { describe, expect, it } from 'vitest';
import { DICTIONARIES, de, en } from './dictionaries';

const placeholders = (text: string) => [...new Set(text.match(/\{\{[^{}]+\}\}/g) ?? [])].sort();

const namespaceOf = (key: string) => key.slice(0, key.indexOf('.'));

describe('dictionaries', () => {
  it('hold the same 693 keys in German and English', () => {
    expect(Object.keys(de)).toHaveLength(693);
    expect(Object.keys(en).sort()).toEqual(Object.keys(de).sort());
  });

  it('use the same placeholders in both languages of every key', () => {
    const mismatches = Object.entries(de)
      .filter(([key, german]) => placeholders(german).join() !== placeholders(en[key as keyof typeof de]).join())
      .map(([key]) => key);
    expect(mismatches).toEqual([]);
    const withPlaceholders = Object.values(de).filter((text) => placeholders(text).length > 0);
    expect(withPlaceholders).toHaveLength(73);
  });

  it('have no empty text and trail off with three full stops', () => {
    for (const dictionary of Object.values(DICTIONARIES)) {
      const faulty = Object.entries(dictionary).filter(([, text]) => text.trim() === '' || text.endsWith('\u2026'));
      expect(faulty).toEqual([]);
    }
  });

  it('keep every namespace complete', () => {
    const counts: Record<string, number> = {};
    for (const key of Object.keys(de)) counts[namespaceOf(key)] = (counts[namespaceOf(key)] ?? 0) + 1;
    expect(counts).toEqual({
      onboarding: 13,
      navigation: 6,
      quick: 6,
      sidebar: 8,
      language: 5,
      common: 8,
      imageValidation: 2,
      decks: 148,
      cardEditor: 101,
      cardTypes: 16,
      markdown: 19,
      reviewSession: 42,
      dashboard: 34,
      right: 11,
      calendar: 8,
      progress: 5,
      learning: 26,
      statistics: 66,
      settings: 72,
      importExport: 97,
    });
  });

  it('keep the paragraphs of the two storage confirmations', () => {
    expect(de['settings.storageDialog.changeConfirm'].split('\n')).toEqual([
      'TAVORI Zirer kopiert deine Daten nach:',
      '',
      '{{path}}',
      '',
      'Die bisherigen Daten bleiben als Sicherheitskopie erhalten.',
    ]);
    expect(en['settings.storageDialog.restoreConfirm'].split('\n')).toEqual([
      "The current data will be copied back to TAVORI Zirer's default storage location.",
      '',
      'The data at the custom storage location will not be deleted.',
    ]);
  });
});
