export type AppSection = 'overview' | 'learn' | 'decks' | 'statistics' | 'settings';
