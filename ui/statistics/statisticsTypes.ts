export interface RatingCounts {
  again: number;
  hard: number;
  good: number;
  easy: number;
}

export interface DeckPerformance {
  id: string;
  name: string;
  cardCount: number;
  reviewCount: number;
  dueCount: number;
  accuracy: number;
}

export interface StatisticsOverview {
  totalDecks: number;
  totalCards: number;
  totalReviews: number;
  accuracy: number;
  currentStreak: number;
  longestStreak: number;
  ratings: RatingCounts;
  decks: DeckPerformance[];
}

export interface ProblemCard {
  id: string;
  deckName: string;
  front: string;
  // Percent, rounded to a whole number.
  retrievability: number;
  // Number of Again ratings of the card.
  errors: number;
}

export interface ForecastDay {
  key: string;
  label: string;
  count: number;
}

export interface FsrsInsights {
  reviewedCards: number;
  dueCards: number;
  problemCards: ProblemCard[];
  forecast: ForecastDay[];
}
