import { DECK_COVER_FOLDER } from '../../data/dataLocations';
import { getDatabase } from '../../data/database';
import { removeImageFile, storeImageFile } from '../../data/imageFiles';
import { DECK_NOT_FOUND } from './decks';

export async function getDeckCoverPath(deckId: string): Promise<string | null> {
  const database = await getDatabase();
  const [row] = await database.select<{ cover_path: string | null }>('SELECT cover_path FROM decks WHERE id = $1', [deckId]);
  return row?.cover_path ?? null;
}

/** The new file is written first; the old one goes only once the row names the new one. */
export async function setDeckCover(deckId: string, file: File): Promise<void> {
  const oldPath = await getDeckCoverPath(deckId);
  const stored = await storeImageFile(file, DECK_COVER_FOLDER);
  try {
    const database = await getDatabase();
    const result = await database.execute(
      'UPDATE decks SET cover_path = $1, cover_mime_type = $2, cover_original_name = $3 WHERE id = $4',
      [stored.relativePath, stored.mimeType, stored.originalName, deckId],
    );
    if (result.rowsAffected === 0) throw new Error(DECK_NOT_FOUND);
  } catch (error) {
    await removeImageFile(stored.relativePath);
    throw error;
  }
  if (oldPath && oldPath !== stored.relativePath) await removeImageFile(oldPath);
}

export async function removeDeckCover(deckId: string): Promise<void> {
  const oldPath = await getDeckCoverPath(deckId);
  const database = await getDatabase();
  await database.execute('UPDATE decks SET cover_path = NULL, cover_mime_type = NULL, cover_original_name = NULL WHERE id = $1', [
    deckId,
  ]);
  if (oldPath) await removeImageFile(oldPath);
}
