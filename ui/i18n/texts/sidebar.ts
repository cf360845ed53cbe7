import type { TextsOf } from './textsOf';

// The sidebar's preferences and the language names.
export const de = {
  'sidebar.darkMode': 'Dunkler Modus',
  'sidebar.active': 'Aktiv',
  'sidebar.localStorage': 'Daten lokal gespeichert',
  'sidebar.preferences.language': 'Sprache',
  'sidebar.preferences.design': 'Design',
  'sidebar.theme.label': 'Erscheinungsbild',
  'sidebar.theme.dark': 'Dunkel',
  'sidebar.theme.light': 'Hell',
  'language.label': 'Sprache',
  'language.german': 'Deutsch',
  'language.english': 'English',
  'language.french': 'Français',
  'language.spanish': 'Español',
} as const;

export const en: TextsOf<typeof de> = {
  'sidebar.darkMode': 'Dark mode',
  'sidebar.active': 'Active',
  'sidebar.localStorage': 'Data stored locally',
  'sidebar.preferences.language': 'Language',
  'sidebar.preferences.design': 'Design',
  'sidebar.theme.label': 'Appearance',
  'sidebar.theme.dark': 'Dark',
  'sidebar.theme.light': 'Light',
  'language.label': 'Language',
  'language.german': 'Deutsch',
  'language.english': 'English',
  'language.french': 'Français',
  'language.spanish': 'Español',
};
