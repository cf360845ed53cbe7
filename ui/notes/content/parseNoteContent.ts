import { logLabel } from '../../platform';

/** Reads a stored `content_json`; unreadable content must not stop a deck from loading. */
export function parseNoteContent(text: string | null | undefined): unknown {
  if (text === null || text === undefined || text === '') return null;
  try {
    return JSON.parse(text) as unknown;
  } catch (error) {
    console.error(logLabel('Card-Note-Inhalt konnte nicht gelesen werden:'), error);
    return null;
  }
}
