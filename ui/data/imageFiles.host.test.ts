import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { addCardMedia, deleteCardMedia, listCardMedia, listDeckCardMedia } from './cardMedia';
import { getDatabase } from './database';
import { MAX_IMAGE_BYTES, readImageFile, removeImageFile, storeImageFile } from './imageFiles';
import { writeSavedDataRoot } from './storageBootstrap';
import { findTestHost, resetPageData, useTestHostLifecycle } from './testing/testHost';

const executable = findTestHost();

function imageFile(name: string, type: string, size: number, fill = 7): File {
  return new File([new Uint8Array(size).fill(fill)], name, { type });
}

function filesIn(folder: string): string[] {
  return existsSync(folder) ? readdirSync(folder) : [];
}

describe('image files and card media on the real host', () => {
  const host = useTestHostLifecycle(executable);

  beforeEach(async () => {
    vi.restoreAllMocks();
    await writeSavedDataRoot(null);
    await resetPageData(host());
    document.documentElement.lang = 'en';
  });

  it.each([
    ['en', imageFile('big.png', 'image/png', MAX_IMAGE_BYTES + 1), 'The image must not exceed 10 MB.'],
    ['de', imageFile('big.png', 'image/png', MAX_IMAGE_BYTES + 1), 'Das Bild darf maximal 10 MB groß sein.'],
    ['en', imageFile('a.gif', 'image/gif', 10), 'Only PNG, JPEG and WebP are supported.'],
    ['de', imageFile('a.gif', 'image/gif', 10), 'Nur PNG, JPEG und WebP werden unterstützt.'],
    ['en', imageFile('untyped.png', '', MAX_IMAGE_BYTES + 1), 'Only PNG, JPEG and WebP are supported.'],
    ['fr', imageFile('a.svg', 'image/svg+xml', 10), 'Nur PNG, JPEG und WebP werden unterstützt.'],
  ])('refuses in %s with its message and writes nothing', async (language, file, message) => {
    document.documentElement.lang = language;
    await expect(storeImageFile(file, 'media')).rejects.toThrow(message);
    expect(filesIn(join(host().localDataDir, 'media'))).toEqual([]);
  });

  it('stores under a fresh name in the local data folder and reads and removes it again', async () => {
    const png = await storeImageFile(imageFile('limit.png', 'image/png', MAX_IMAGE_BYTES), 'media');
    const jpeg = await storeImageFile(imageFile('photo.jpeg', 'image/jpeg', 3, 1), 'deck-covers');

    expect(png).toEqual({
      relativePath: expect.stringMatching(/^media\/[0-9a-f-]{36}\.png$/),
      mimeType: 'image/png',
      originalName: 'limit.png',
    });
    expect(jpeg.relativePath).toMatch(/^deck-covers\/[0-9a-f-]{36}\.jpg$/);
    expect(readFileSync(join(host().localDataDir, png.relativePath)).length).toBe(MAX_IMAGE_BYTES);
    expect([...(await readImageFile(jpeg.relativePath))]).toEqual([1, 1, 1]);

    await removeImageFile(jpeg.relativePath);
    expect(existsSync(join(host().localDataDir, jpeg.relativePath))).toBe(false);
  });

  it('stores under the custom root with a forward-slash relative path', async () => {
    const root = join(host().cacheDir, 'custom-root');
    mkdirSync(root, { recursive: true });
    writeFileSync(join(root, 'tavori-learn.db'), '');
    await writeSavedDataRoot(root);

    const stored = await storeImageFile(imageFile('cover.webp', 'image/webp', 4, 9), 'deck-covers');
    expect(stored.relativePath).toMatch(/^deck-covers\/[0-9a-f-]{36}\.webp$/);
    expect([...readFileSync(join(root, stored.relativePath))]).toEqual([9, 9, 9, 9]);
    expect([...(await readImageFile(stored.relativePath))]).toEqual([9, 9, 9, 9]);
  });

  it('only logs when a file to remove is missing or its path leaves the image folders', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    mkdirSync(host().configDir, { recursive: true });
    writeFileSync(join(host().configDir, 'keep.txt'), 'x');

    await expect(removeImageFile('media/none.png')).resolves.toBeUndefined();
    await expect(removeImageFile('../../config/app.tavori.zirer/keep.txt')).resolves.toBeUndefined();
    await expect(readImageFile('../../config/app.tavori.zirer/keep.txt')).rejects.toThrow(/Unsafe image path/);

    expect(warn.mock.calls.map((call) => call.slice(0, 2))).toEqual([
      ['[TAVORI Zirer] Image file could not be removed:', 'media/none.png'],
      ['[TAVORI Zirer] Image file could not be removed:', '../../config/app.tavori.zirer/keep.txt'],
    ]);
    expect(existsSync(join(host().configDir, 'keep.txt'))).toBe(true);
  });

  async function insertCard(deckId: string, cardId: string): Promise<void> {
    const database = await getDatabase();
    const now = '2025-01-01T00:00:00.000Z';
    await database.execute('INSERT OR IGNORE INTO decks (id, name, created_at) VALUES ($1, $1, $2)', [deckId, now]);
    await database.execute("INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ($1, $2, 'q', 'a', $3)", [
      cardId,
      deckId,
      now,
    ]);
  }

  it('gives each side consecutive positions in the order asked, reusing the top one after a removal', async () => {
    await insertCard('deck-1', 'card-1');
    await insertCard('deck-1', 'card-2');
    await insertCard('deck-2', 'card-3');

    const front = await Promise.all(
      ['a.png', 'b.png', 'c.png'].map((name) => addCardMedia('card-1', 'front', imageFile(name, 'image/png', 2))),
    );
    const back = await addCardMedia('card-1', 'back', imageFile('d.webp', 'image/webp', 2));
    await addCardMedia('card-2', 'front', imageFile('e.jpg', 'image/jpeg', 2));
    await addCardMedia('card-3', 'front', imageFile('f.jpg', 'image/jpeg', 2));

    expect(front.map((media) => [media.originalName, media.sortOrder])).toEqual([
      ['a.png', 0],
      ['b.png', 1],
      ['c.png', 2],
    ]);
    expect(back.sortOrder).toBe(0);
    expect((await listCardMedia('card-1')).map((media) => `${media.side}:${media.originalName}`)).toEqual([
      'back:d.webp',
      'front:a.png',
      'front:b.png',
      'front:c.png',
    ]);
    expect((await listDeckCardMedia('deck-1')).map((media) => media.originalName)).toEqual([
      'd.webp',
      'a.png',
      'b.png',
      'c.png',
      'e.jpg',
    ]);

    await deleteCardMedia(front[2]);
    expect(existsSync(join(host().localDataDir, front[2].relativePath))).toBe(false);
    const again = await addCardMedia('card-1', 'front', imageFile('g.png', 'image/png', 2));
    expect(again.sortOrder).toBe(2);
  });

  it('removes the stored file again when its row is refused', async () => {
    await insertCard('deck-1', 'card-1');
    await expect(addCardMedia('card-1', 'middle' as never, imageFile('a.png', 'image/png', 2))).rejects.toMatch(/CHECK/);
    expect(filesIn(join(host().localDataDir, 'media'))).toEqual([]);
  });
});
