export interface ActivityDay {
  key: string;
  label: string;
  reviews: number;
}

export interface OverviewDeck {
  id: string;
  name: string;
  cardCount: number;
  dueCount: number;
  nextDueAt: string | null;
  coverPath: string | null;
  coverMimeType: string | null;
}

export interface OverviewData {
  dueCards: number;
  reviewedToday: number;
  accuracy: number;
  streakDays: number;
  dailyGoal: number;
  activity: ActivityDay[];
  decks: OverviewDeck[];
}

// What a review session needs to open for a deck.
export interface StudyDeck {
  id: string;
  name: string;
}
