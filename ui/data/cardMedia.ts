import { getDatabase } from './database';
import { removeCardImage, storeCardImage } from './imageFiles';

export type CardSide = 'front' | 'back';

export interface CardMedia {
  id: string;
  cardId: string;
  side: CardSide;
  relativePath: string;
  mimeType: string;
  originalName: string;
  sortOrder: number;
}

export interface CardMediaRow {
  id: string;
  card_id: string;
  side: CardSide;
  relative_path: string;
  mime_type: string;
  original_name: string;
  sort_order: unknown;
}

export function cardMediaFromRow(row: CardMediaRow): CardMedia {
  return {
    id: row.id,
    cardId: row.card_id,
    side: row.side,
    relativePath: row.relative_path,
    mimeType: row.mime_type,
    originalName: row.original_name,
    sortOrder: Number(row.sort_order),
  };
}

export async function listDeckCardMedia(deckId: string): Promise<CardMedia[]> {
  const database = await getDatabase();
  const rows = await database.select<CardMediaRow>(
    'SELECT m.id, m.card_id, m.side, m.relative_path, m.mime_type, m.original_name, m.sort_order ' +
      'FROM card_media m INNER JOIN cards c ON c.id = m.card_id ' +
      'WHERE c.deck_id = $1 ORDER BY m.card_id, m.side, m.sort_order',
    [deckId],
  );
  return rows.map(cardMediaFromRow);
}

export async function listCardMedia(cardId: string): Promise<CardMedia[]> {
  const database = await getDatabase();
  const rows = await database.select<CardMediaRow>(
    'SELECT id, card_id, side, relative_path, mime_type, original_name, sort_order ' +
      'FROM card_media WHERE card_id = $1 ORDER BY side, sort_order',
    [cardId],
  );
  return rows.map(cardMediaFromRow);
}

// Additions to one card side run one after another, so each takes its position after the previous
// one's row is in. The stored tails never reject, so one failure does not stop the next addition.
const additionsInFlight = new Map<string, Promise<void>>();

function oneAtATime<T>(key: string, task: () => Promise<T>): Promise<T> {
  const previous = additionsInFlight.get(key) ?? Promise.resolve();
  const run = previous.then(task);
  const tail = run.then(
    () => undefined,
    () => undefined,
  );
  additionsInFlight.set(key, tail);
  void tail.then(() => {
    if (additionsInFlight.get(key) === tail) additionsInFlight.delete(key);
  });
  return run;
}

export function addCardMedia(cardId: string, side: CardSide, file: File): Promise<CardMedia> {
  return oneAtATime(JSON.stringify([cardId, side]), async () => {
    const database = await getDatabase();
    // The side's next position does not depend on the file, and no other addition to this side runs meanwhile.
    const nextOrder = database
      .select<{ next_order: unknown }>(
        'SELECT COALESCE(MAX(sort_order) + 1, 0) AS next_order FROM card_media WHERE card_id = $1 AND side = $2',
        [cardId, side],
      )
      .then(
        (rows) => ({ rows }),
        (error: unknown) => ({ error }),
      );
    const stored = await storeCardImage(file);
    try {
      const read = await nextOrder;
      if ('error' in read) throw read.error;
      const { rows } = read;
      const media: CardMedia = {
        id: crypto.randomUUID(),
        cardId,
        side,
        relativePath: stored.relativePath,
        mimeType: stored.mimeType,
        originalName: file.name,
        sortOrder: Number(rows[0]?.next_order ?? 0),
      };
      await database.execute(
        'INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name, sort_order) ' +
          'VALUES ($1, $2, $3, $4, $5, $6, $7)',
        [media.id, media.cardId, media.side, media.relativePath, media.mimeType, media.originalName, media.sortOrder],
      );
      return media;
    } catch (error) {
      await removeCardImage(stored.relativePath);
      throw error;
    }
  });
}

// The row goes first: a file is removed only once nothing names it.
export async function deleteCardMedia(media: CardMedia): Promise<void> {
  const database = await getDatabase();
  await database.execute('DELETE FROM card_media WHERE id = $1', [media.id]);
  await removeCardImage(media.relativePath);
}
