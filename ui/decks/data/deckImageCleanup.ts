import { logLabel } from '../../platform';
import type { DatabaseReader } from '../../data/database';

// The images of the deck's cards and of its notes (image occlusion).
const DECK_IMAGE_PATHS =
  'SELECT relative_path FROM card_media WHERE card_id IN (SELECT id FROM cards WHERE deck_id = $1) ' +
  'UNION SELECT relative_path FROM note_media WHERE note_id IN (SELECT id FROM card_notes WHERE deck_id = $1)';

export async function imagePathsOfDeck(reader: DatabaseReader, deckId: string): Promise<string[]> {
  const rows = await reader.select<{ relative_path: string }>(DECK_IMAGE_PATHS, [deckId]);
  return rows.map((row) => row.relative_path);
}

const PATH_CHECK_BATCH = 500;

/** The given paths that a remaining row still names (images and covers); those files must stay. */
async function pathsStillNamed(reader: DatabaseReader, paths: readonly string[]): Promise<Set<string>> {
  const named = new Set<string>();
  for (let start = 0; start < paths.length; start += PATH_CHECK_BATCH) {
    const batch = paths.slice(start, start + PATH_CHECK_BATCH);
    const list = batch.map((_, index) => `$${index + 1}`).join(', ');
    const rows = await reader.select<{ path: string }>(
      `SELECT relative_path AS path FROM card_media WHERE relative_path IN (${list}) ` +
        `UNION SELECT relative_path FROM note_media WHERE relative_path IN (${list}) ` +
        `UNION SELECT cover_path FROM decks WHERE cover_path IN (${list})`,
      batch,
    );
    for (const row of rows) named.add(row.path);
  }
  return named;
}

/**
 * The given paths no row names any more, read after the rows were deleted. Never fails: when the check
 * cannot be made, none is given and the files stay; they cost only disk space.
 */
export async function pathsNoLongerNamed(reader: DatabaseReader, paths: readonly string[]): Promise<string[]> {
  try {
    const stillNamed = await pathsStillNamed(reader, paths);
    return [...new Set(paths)].filter((path) => !stillNamed.has(path));
  } catch (error) {
    console.warn(logLabel('Image files of a deleted deck were kept:'), error);
    return [];
  }
}
