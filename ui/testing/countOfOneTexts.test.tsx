import type { ReactElement } from 'react';
import { renderToString } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { subjectAreaSummary } from '../decks/library/subjectAreaSummary';
import { I18nProvider, translate, type SupportedLanguage } from '../i18n';
import { DailyGoalRing } from '../overview/learn/DailyGoalRing';
import { relativeDueTime } from '../overview/rightPanel/relativeDueTime';
import type { CardImportDocument } from '../portability';
import { ImportPreview } from '../settings/importExport/ImportPanel';
import { DeckHealthCard } from '../statistics/DeckHealthCard';

const DAY_MS = 24 * 60 * 60_000;
const LOADED_AT = new Date('2025-06-15T12:00:00Z');

const textOf = (language: SupportedLanguage, element: ReactElement) =>
  renderToString(<I18nProvider language={language}>{element}</I18nProvider>)
    .replace(/<[^>]+>/g, ' ')
    .replace(/&#x27;/g, "'")
    .replace(/\s+/g, ' ');

const tFor = (language: SupportedLanguage) => (key: Parameters<typeof translate>[1], params?: Parameters<typeof translate>[2]) =>
  translate(language, key, params);

function dueIn(language: SupportedLanguage, days: number): string {
  const due = relativeDueTime(new Date(LOADED_AT.getTime() + days * DAY_MS).toISOString(), LOADED_AT);
  return 'count' in due ? translate(language, due.key, { count: due.count }) : translate(language, due.key);
}

const importing = (records: number) => (
  <ImportPreview
    busy
    document={
      { sourceName: 'x.csv', issues: [], deckCount: 1, records: Array.from({ length: records }) } as unknown as CardImportDocument
    }
  />
);

const deckHealth = (cardCount: number, reviewCount: number) => (
  <DeckHealthCard decks={[{ id: 'd', name: 'Physik', cardCount, reviewCount, dueCount: 0, accuracy: 80 }]} />
);

type Case = [name: string, derive: (language: SupportedLanguage) => string, german: string, english: string];

const CASES: Case[] = [
  ['group summary, one deck, one card', (l) => subjectAreaSummary(tFor(l), 1, 1), '1 Deck · 1 Karte', '1 deck · 1 card'],
  ['group summary, two decks, one card', (l) => subjectAreaSummary(tFor(l), 2, 1), '2 Decks · 1 Karte', '2 decks · 1 card'],
  ['group summary, one deck, two cards', (l) => subjectAreaSummary(tFor(l), 1, 2), '1 Deck · 2 Karten', '1 deck · 2 cards'],
  ['group summary, two decks, two cards', (l) => subjectAreaSummary(tFor(l), 2, 2), '2 Decks · 2 Karten', '2 decks · 2 cards'],
  ['next due in one day', (l) => dueIn(l, 1), 'in 1 Tag', 'in 1 day'],
  ['next due in two days', (l) => dueIn(l, 2), 'in 2 Tagen', 'in 2 days'],
  [
    'daily goal, one card left',
    (l) => textOf(l, <DailyGoalRing reviewedToday={19} dailyGoal={20} />),
    '1 Karte bis zum Tagesziel.',
    '1 card remaining to reach your daily goal.',
  ],
  [
    'daily goal, two cards left',
    (l) => textOf(l, <DailyGoalRing reviewedToday={18} dailyGoal={20} />),
    '2 Karten bis zum Tagesziel.',
    '2 cards remaining to reach your daily goal.',
  ],
  ['import of one card', (l) => textOf(l, importing(1)), '1 Karte wird importiert...', 'Importing 1 card...'],
  ['import of two cards', (l) => textOf(l, importing(2)), '2 Karten werden importiert...', 'Importing 2 cards...'],
  [
    'activity, one review',
    (l) => translate(l, 'statistics.activity.tooltipOne', { accuracy: 80 }),
    '1 Wiederholung · 80 % Trefferquote',
    '1 review · 80% accuracy',
  ],
  [
    'activity, two reviews',
    (l) => translate(l, 'statistics.activity.tooltip', { count: 2, accuracy: 80 }),
    '2 Wiederholungen · 80 % Trefferquote',
    '2 reviews · 80% accuracy',
  ],
  ['deck health, one card, one review', (l) => textOf(l, deckHealth(1, 1)), '1 Karte · 1 Review', '1 card · 1 review'],
  ['deck health, two cards, one review', (l) => textOf(l, deckHealth(2, 1)), '2 Karten · 1 Review', '2 cards · 1 review'],
  ['deck health, one card, two reviews', (l) => textOf(l, deckHealth(1, 2)), '1 Karte · 2 Reviews', '1 card · 2 reviews'],
  ['deck health, two cards, two reviews', (l) => textOf(l, deckHealth(2, 2)), '2 Karten · 2 Reviews', '2 cards · 2 reviews'],
];

describe('a count of one reads singular, any other count plural', () => {
  it.each(
    CASES.flatMap(([name, derive, german, english]) => [
      [`${name} (de)`, () => derive('de'), german],
      [`${name} (en)`, () => derive('en'), english],
    ]),
  )('%s', (_name, derive, expected) => {
    // Padded so that "1 Review" does not pass inside "1 Reviews".
    expect(` ${derive()} `).toContain(` ${expected} `);
  });
});
