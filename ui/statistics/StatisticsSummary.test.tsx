import { renderToString } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { I18nProvider } from '../i18n';
import { StatisticsSummary } from './StatisticsSummary';
import type { StatisticsOverview } from './statisticsTypes';

const LARGE: StatisticsOverview = {
  totalDecks: 1200,
  totalCards: 1_000_000,
  totalReviews: 2_345_678,
  accuracy: 80,
  currentStreak: 1500,
  longestStreak: 2000,
  ratings: { again: 0, hard: 0, good: 0, easy: 0 },
  decks: [],
};

const summaryText = (language: string) =>
  renderToString(
    <I18nProvider language={language}>
      <StatisticsSummary data={LARGE} />
    </I18nProvider>,
  ).replace(/<[^>]+>/g, ' ');

describe('StatisticsSummary', () => {
  it.each([
    ['de', ['2.345.678', '1.000.000 Karten', '1.500 Tage', '2.000', '1.200 Decks']],
    ['en', ['2,345,678', '1,000,000 cards', '1,500 days', '2,000', '1,200 decks']],
  ])('groups large counts as %s does', (language, expected) => {
    const text = summaryText(language);
    for (const figure of expected) expect(text).toContain(figure);
    expect(text).not.toMatch(/\d{4}/);
  });
});
