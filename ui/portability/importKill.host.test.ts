// The host killed at seeded moments spread over a card import, then started again: the page's next open of the
// database takes the unfinished import back, so the collection is exactly what it was before it.
import { afterAll, describe, expect, it } from 'vitest';
import { closeDatabase, getDatabase } from '../data/database';
import { findTestHost, routePageTo } from '../data/testing/testHost';
import { startTestHost, type RunningTestHost } from '../../tests/support/test-host.mjs';
import { parseCardImport } from './cardImportParser';
import { importCardRecords } from './importCardRecords';

const executable = findTestHost();
const KILLS = 20;

// The kill moments come from a seed that is printed, so a failing run can be replayed with TZ_KILL_SEED.
const SEED = Number(process.env.TZ_KILL_SEED ?? Date.now() % 2 ** 32) >>> 0;

// mulberry32: a small generator whose whole state is the seed.
function seededRandom(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
}

async function rows(query: string) {
  return (await getDatabase()).select(query);
}

async function collection() {
  return {
    areas: await rows('SELECT * FROM subject_areas ORDER BY id'),
    decks: await rows('SELECT * FROM decks ORDER BY id'),
    notes: await rows('SELECT * FROM card_notes ORDER BY id'),
    cards: await rows('SELECT * FROM cards ORDER BY id'),
    runs: await rows('SELECT * FROM card_import_runs'),
  };
}

// New areas and decks, and cards into decks that exist already.
function importFile(): string {
  const lines = ['subject_area;deck;type;front;back;accepted_answers'];
  for (let row = 0; row < 120; row += 1) {
    const deck = row % 4 === 0 ? 'Biology' : `Neu ${row % 5}`;
    const type = row % 3 === 0 ? 'typed-recall' : 'basic';
    lines.push(`Gebiet ${row % 3};${deck};${type};Frage ${row};Antwort ${row};a|b`);
  }
  return lines.join('\n');
}

describe('a card import cut off by a crash of the host', () => {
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

  it('is undone at the next start, wherever it was cut off', async () => {
    await start();
    const database = await getDatabase();
    await database.execute(
      "INSERT INTO subject_areas (id, name, sort_order, created_at) VALUES ('area', 'Gebiet 1', 0, '2026-01-01T00:00:00.000Z')",
    );
    await database.execute(
      "INSERT INTO decks (id, name, description, created_at, subject_area_id, sort_order) VALUES ('bio', 'Biology', '', '2026-01-01T00:00:00.000Z', 'area', 0)",
    );
    const { records } = parseCardImport(importFile());

    // One whole import gives the span the kills are spread over; it stays part of the collection.
    const begin = performance.now();
    await importCardRecords(records);
    const span = performance.now() - begin;
    let before = await collection();

    console.info(`import kills: seed ${SEED} (replay with TZ_KILL_SEED=${SEED})`);
    const random = seededRandom(SEED);
    const outcomes = { undone: 0, finished: 0 };
    for (let kill = 0; kill < KILLS; kill += 1) {
      const running = importCardRecords(records).then(
        () => true,
        () => false,
      );
      // One moment in each of KILLS equal stretches of the import, so every run covers all of it.
      await new Promise((resolve) => setTimeout(resolve, ((kill + random()) / KILLS) * span));
      await host!.kill();
      const finished = await running;
      await closeDatabase().catch(() => undefined);

      await start(host!.folders.root);
      const after = await collection();
      if (finished || after.cards.length !== before.cards.length) {
        // Done before the kill (its answer may have been cut off): every card of the file came on top.
        expect(after.cards.length, `kill ${kill}`).toBe(before.cards.length + records.length);
        outcomes.finished += 1;
      } else {
        expect(after, `kill ${kill}`).toEqual(before);
        outcomes.undone += 1;
      }
      expect(after.runs).toEqual([]);
      expect(await rows('PRAGMA integrity_check')).toEqual([{ integrity_check: 'ok' }]);
      before = after;
    }
    console.info(`import kills: ${outcomes.undone} undone at the next start, ${outcomes.finished} after the import had finished`);
  }, 300_000);
});
