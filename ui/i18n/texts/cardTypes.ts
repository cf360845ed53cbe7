import type { TextsOf } from './textsOf';

export const de = {
  'cardTypes.title': 'Kartentyp',
  'cardTypes.subtitle': 'Wähle, wie diese Karte gelernt werden soll.',
  'cardTypes.locked': 'Beim Bearbeiten gesperrt',
  'cardTypes.preparing': 'In Vorbereitung',
  'cardTypes.basic.label': 'Frage & Antwort',
  'cardTypes.basic.description': 'Klassische Karte mit Frage und Antwort.',
  'cardTypes.typedRecall.label': 'Antwort eintippen',
  'cardTypes.typedRecall.description': 'Die Antwort wird selbst eingegeben und anschließend verglichen.',
  'cardTypes.cloze.label': 'Lückentext',
  'cardTypes.cloze.description': 'Eine oder mehrere Textstellen werden gezielt ausgeblendet.',
  'cardTypes.imageOcclusion.label': 'Bild verdecken',
  'cardTypes.imageOcclusion.description': 'Markierte Bereiche eines Bildes werden beim Lernen verdeckt.',
  'cardTypes.reverse.label': 'Beidseitig',
  'cardTypes.reverse.description': 'Aus einem Wissenseintrag entstehen Lernkarten für beide Richtungen.',
  'cardTypes.multipleChoice.label': 'Multiple Choice',
  'cardTypes.multipleChoice.description': 'Eine oder mehrere Antworten werden aus vorgegebenen Optionen gewählt.',
} as const;

export const en: TextsOf<typeof de> = {
  'cardTypes.title': 'Card type',
  'cardTypes.subtitle': 'Choose how this card should be studied.',
  'cardTypes.locked': 'Locked while editing',
  'cardTypes.preparing': 'Coming soon',
  'cardTypes.basic.label': 'Question & Answer',
  'cardTypes.basic.description': 'Classic card with a question and answer.',
  'cardTypes.typedRecall.label': 'Type the answer',
  'cardTypes.typedRecall.description': 'Type the answer yourself and compare it afterwards.',
  'cardTypes.cloze.label': 'Cloze',
  'cardTypes.cloze.description': 'One or more parts of the text are hidden for recall.',
  'cardTypes.imageOcclusion.label': 'Image occlusion',
  'cardTypes.imageOcclusion.description': 'Marked areas of an image are hidden while studying.',
  'cardTypes.reverse.label': 'Bidirectional',
  'cardTypes.reverse.description': 'Creates cards for both directions from one knowledge entry.',
  'cardTypes.multipleChoice.label': 'Multiple Choice',
  'cardTypes.multipleChoice.description': 'Choose one or more answers from predefined options.',
};
