import { logLabel } from '../../platform';
import { getDatabase, type DatabaseReader } from '../../data/database';
import { removeImageFile } from '../../data/imageFiles';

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
async function pathsStillNamed(paths: readonly string[]): Promise<Set<string>> {
  const database = await getDatabase();
  const named = new Set<string>();
  for (let start = 0; start < paths.length; start += PATH_CHECK_BATCH) {
    const batch = paths.slice(start, start + PATH_CHECK_BATCH);
    const list = batch.map((_, index) => `$${index + 1}`).join(', ');
    const rows = await database.select<{ path: string }>(
      `SELECT relative_path AS path FROM card_media WHERE relative_path IN (${list}) ` +
        `UNION SELECT relative_path FROM note_media WHERE relative_path IN (${list}) ` +
        `UNION SELECT cover_path FROM decks WHERE cover_path IN (${list})`,
      batch,
    );
    for (const row of rows) named.add(row.path);
  }
  return named;
}

// Never fails: when the check cannot be made, the files stay; they cost only disk space.
export async function removeUnnamedImages(paths: readonly string[]): Promise<void> {
  let stillNamed: Set<string>;
  try {
    stillNamed = await pathsStillNamed(paths);
  } catch (error) {
    console.warn(logLabel('Image files of a deleted deck were kept:'), error);
    return;
  }
  for (const relativePath of paths) {
    if (!stillNamed.has(relativePath)) await removeImageFile(relativePath);
  }
}
