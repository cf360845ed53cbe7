/**
 * The columns of a card file, in the order they are written. A column is written under its first name;
 * a file being read may name it by any of its names (compared trimmed and lower-cased).
 */
export const CARD_CSV_COLUMNS = {
  subjectArea: ['subject_area', 'subject area', 'subject'],
  subjectAreaOrder: ['subject_area_order', 'subject area order'],
  deck: ['deck'],
  deckDescription: ['deck_description', 'deck description'],
  deckOrder: ['deck_order', 'deck order'],
  type: ['type'],
  front: ['front'],
  back: ['back'],
  acceptedAnswers: ['accepted_answers', 'accepted answers'],
  caseSensitive: ['case_sensitive', 'case sensitive'],
} as const;

export type CardCsvColumn = keyof typeof CARD_CSV_COLUMNS;

export const CARD_CSV_COLUMN_ORDER = Object.keys(CARD_CSV_COLUMNS) as CardCsvColumn[];
