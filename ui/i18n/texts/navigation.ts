import type { TextsOf } from './textsOf';

// The sidebar's sections and its quick actions.
export const de = {
  'navigation.overview': 'Übersicht',
  'navigation.learn': 'Lernen',
  'navigation.decks': 'Decks',
  'navigation.statistics': 'Statistiken',
  'navigation.settings': 'Einstellungen',
  'navigation.quickAccess': 'Schnellzugriff',
  'quick.continue': 'Weiterlernen',
  'quick.dueCards': 'Fällige Karten',
  'quick.addContent': 'Lerninhalt hinzufügen',
  'quick.newDeckOrCards': 'Neues Deck oder Karten',
  'quick.import': 'Importieren',
  'quick.importHint': 'CSV / TSV hinzufügen',
} as const;

export const en: TextsOf<typeof de> = {
  'navigation.overview': 'Overview',
  'navigation.learn': 'Study',
  'navigation.decks': 'Decks',
  'navigation.statistics': 'Statistics',
  'navigation.settings': 'Settings',
  'navigation.quickAccess': 'Quick access',
  'quick.continue': 'Continue studying',
  'quick.dueCards': 'Due cards',
  'quick.addContent': 'Add learning content',
  'quick.newDeckOrCards': 'New deck or cards',
  'quick.import': 'Import',
  'quick.importHint': 'Add CSV / TSV',
};
