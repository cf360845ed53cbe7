// What a kill leaves between a deletion's commit and its file removals (or between a stored image and its
// row) goes at the next start: the image files the page made that no row names. Everything else in the
// image folders stays, and so does what appears there after the start.
import { existsSync, mkdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { closeDatabase, getDatabase } from './database';
import { findTestHost, routePageTo } from './testing/testHost';
import { startTestHost, type RunningTestHost } from '../../tests/support/test-host.mjs';

const executable = findTestHost();
const uuid = (n: number) => `${String(n).padStart(8, '0')}-aaaa-4bbb-8ccc-${String(n).padStart(12, '0')}`;

describe('image files left without rows', () => {
  let host: RunningTestHost | undefined;
  let unroute = () => {};

  async function start(root?: string): Promise<void> {
    host = await startTestHost(executable, { root });
    unroute();
    unroute = routePageTo({ ...host, baseUrl: host.url, home: '', configDir: '', localDataDir: '', cacheDir: '' });
  }

  afterAll(async () => {
    await closeDatabase().catch(() => undefined);
    unroute();
    await host?.stop();
  });

  it('are removed at the next start, only when the page made them and no row names them', async () => {
    await start();
    const database = await getDatabase();
    const run = (query: string, values: string[] = []) => database.execute(query, values);
    await run("INSERT INTO decks (id, name, created_at, cover_path) VALUES ('deck', 'D', '2026-01-01T00:00:00.000Z', $1)", [
      `deck-covers/${uuid(1)}.jpg`,
    ]);
    await run(
      "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ('note', 'deck', 'basic', '{}', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')",
    );
    await run(
      "INSERT INTO cards (id, deck_id, front, back, created_at, note_id) VALUES ('card', 'deck', 'F', 'B', '2026-01-01T00:00:00.000Z', 'note')",
    );
    await run(
      "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name) VALUES ('m1', 'card', 'front', $1, 'image/png', 'a.png')",
      [`media/${uuid(2)}.png`],
    );
    await run(
      "INSERT INTO note_media (id, note_id, role, relative_path, mime_type, original_name) VALUES ('m2', 'note', 'image', $1, 'image/webp', 'b.webp')",
      [`media/${uuid(3)}.webp`],
    );
    await closeDatabase();
    await host!.kill();

    const media = join(host!.appData, 'media');
    const covers = join(host!.appData, 'deck-covers');
    const outside = join(host!.folders.root, 'outside.png');
    mkdirSync(media, { recursive: true });
    mkdirSync(covers, { recursive: true });
    writeFileSync(outside, 'kept');
    const files: Record<string, boolean> = {
      [join(covers, `${uuid(1)}.jpg`)]: true,
      [join(media, `${uuid(2)}.png`)]: true,
      [join(media, `${uuid(3)}.webp`)]: true,
      [join(media, `${uuid(4)}.png`)]: false,
      [join(covers, `${uuid(5)}.webp`)]: false,
      [join(media, `${uuid(6)}.gif`)]: true,
      [join(media, `${uuid(7).toUpperCase()}.png`)]: true,
      [join(media, 'photo.png')]: true,
      [join(media, `${uuid(8)}.png.tmp`)]: true,
    };
    for (const file of Object.keys(files)) writeFileSync(file, 'image');
    symlinkSync(outside, join(media, `${uuid(9)}.png`));
    mkdirSync(join(media, `${uuid(10)}.png`));

    await start(host!.folders.root);
    await getDatabase();
    const kept = Object.fromEntries(Object.keys(files).map((file) => [file, existsSync(file)]));
    expect(kept).toEqual(files);
    expect(existsSync(join(media, `${uuid(9)}.png`))).toBe(true);
    expect(existsSync(outside)).toBe(true);
    expect(existsSync(join(media, `${uuid(10)}.png`))).toBe(true);

    // Later opens in the same run follow a restore or a move and leave the folders to them.
    const later = join(media, `${uuid(11)}.png`);
    writeFileSync(later, 'image');
    await closeDatabase();
    await getDatabase();
    expect(existsSync(later)).toBe(true);
  });
});
