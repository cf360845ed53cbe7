import { describe, expect, it } from 'vitest';
import type { TranslationKey } from './dictionaries';
import { fillPlaceholders, translate, type TranslationParams } from './translate';

describe('translate', () => {
  const cases: Array<[string, 'de' | 'en', TranslationKey, TranslationParams | undefined, string]> = [
    [
      'fills every placeholder',
      'de',
      'decks.subjectAreas.deleteDialog.summary',
      { name: 'Biologie', decks: '2 Decks', cards: '14 Karten' },
      '„Biologie“ enthält 2 Decks und 14 Karten.',
    ],
    [
      'fills placeholders in any order of the params',
      'en',
      'decks.subjectAreas.deleteDialog.dangerDescription',
      { cards: '3 cards', name: 'Bio', decks: '1 deck' },
      'You are about to permanently delete 1 deck and 3 cards from “Bio”.',
    ],
    [
      'leaves the text as written without params',
      'de',
      'decks.subjectAreas.deleteDialog.summary',
      undefined,
      '„{{name}}“ enthält {{decks}} und {{cards}}.',
    ],
    ['writes 0 as "0"', 'de', 'dashboard.today.days', { count: 0 }, '0 Tage'],
    ['writes 2.5 plainly in German', 'de', 'dashboard.today.days', { count: 2.5 }, '2.5 Tage'],
    ['writes 2.5 plainly in English', 'en', 'dashboard.today.days', { count: 2.5 }, '2.5 days'],
    ['keeps a placeholder without an entry', 'en', 'cardEditor.cloze.previewVariant', { current: 1 }, 'Cloze 1 of {{total}}'],
    ['ignores an entry without a placeholder', 'de', 'right.inHours', { count: 3, unused: 'x' }, 'in 3 Std.'],
    ['returns a text without placeholders unchanged', 'en', 'navigation.learn', { count: 1 }, 'Study'],
    [
      'keeps replacement patterns in a value literally',
      'de',
      'decks.confirm.deleteDeck',
      { name: "$& $' $1" },
      "Deck „$& $' $1“ mit allen Karten und dem Lernfortschritt wirklich löschen?",
    ],
    [
      'does not fill a placeholder that a value brings along',
      'de',
      'decks.subjectAreas.deleteDialog.summary',
      { name: '{{cards}}', decks: '1 Deck', cards: '1 Karte' },
      '„{{cards}}“ enthält 1 Deck und 1 Karte.',
    ],
    [
      'keeps the line breaks of a text of several lines',
      'en',
      'settings.storageDialog.changeConfirm',
      { path: '/home/ada/TAVORI Zirer' },
      'TAVORI Zirer will copy your data to:\n\n/home/ada/TAVORI Zirer\n\nYour existing data will remain available as a safety backup.',
    ],
  ];

  it.each(cases)('%s', (_name, language, key, params, expected) => {
    expect(translate(language, key, params)).toBe(expected);
  });

  it('reads a key missing from the dictionary as the key itself', () => {
    expect(translate('en', 'nowhere.toBeFound' as TranslationKey)).toBe('nowhere.toBeFound');
  });
});

describe('fillPlaceholders', () => {
  it.each([
    ['{{a}} and {{a}} again', { a: 'x' }, 'x and x again'],
    ['{{a}}{{b}}{{a}}', { a: 1, b: 2 }, '121'],
    ['{{constructor}} stays', {}, '{{constructor}} stays'],
    ['{{{a}}}', { a: 'x' }, '{x}'],
  ])('%s', (text, params, expected) => {
    expect(fillPlaceholders(text, params)).toBe(expected);
  });
});
