import type { TextsOf } from './textsOf';

export const de = {
  'onboarding.productName': 'TAVORI Zirer',
  'onboarding.kicker': 'Ersteinrichtung',
  'onboarding.title': 'Willkommen bei TAVORI Zirer',
  'onboarding.subtitle': 'Wähle deine Sprache. Du kannst sie später jederzeit in den Einstellungen ändern.',
  'onboarding.languageTitle': 'Sprache auswählen',
  'onboarding.languageHint': 'Wähle die Sprache, in der du TAVORI Zirer verwenden möchtest.',
  'onboarding.continue': 'TAVORI Zirer starten',
  'onboarding.importPrompt': 'Du hast bereits Lerninhalte?',
  'onboarding.importAction': 'Daten importieren',
  'onboarding.importHint': 'Importiere vorhandene Karten und Decks, bevor du startest.',
  'onboarding.saveError': 'Die Ersteinrichtung konnte nicht gespeichert werden.',
  'onboarding.storageUnwritableTitle': 'Der Speicherort kann nicht beschrieben werden',
  'onboarding.storageUnwritable':
    'TAVORI Zirer kann im Ordner {{path}} nicht schreiben. Deine Sammlung bleibt dort unverändert. Gib dem Ordner Schreibrechte und starte TAVORI Zirer neu.',
} as const;

export const en: TextsOf<typeof de> = {
  'onboarding.productName': 'TAVORI Zirer',
  'onboarding.kicker': 'Initial setup',
  'onboarding.title': 'Welcome to TAVORI Zirer',
  'onboarding.subtitle': 'Choose your language. You can change it later at any time in Settings.',
  'onboarding.languageTitle': 'Choose your language',
  'onboarding.languageHint': 'Select the language you want to use in TAVORI Zirer.',
  'onboarding.continue': 'Start TAVORI Zirer',
  'onboarding.importPrompt': 'Already have learning content?',
  'onboarding.importAction': 'Import data',
  'onboarding.importHint': 'Import existing cards and decks before you start.',
  'onboarding.saveError': 'The initial setup could not be saved.',
  'onboarding.storageUnwritableTitle': 'The storage location cannot be written',
  'onboarding.storageUnwritable':
    'TAVORI Zirer cannot write to the folder {{path}}. Your collection stays there unchanged. Allow writing to the folder and start TAVORI Zirer again.',
};
