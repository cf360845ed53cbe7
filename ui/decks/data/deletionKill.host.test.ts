// The host killed at each request of a deletion (a deck, an area with its decks, an area alone, a note's
// last card), before it is sent, while it is under way or once it is answered, then started again: the
// collection, its derived rows and the image files on disk are exactly as before the deletion or exactly
// as after it. Nothing is half deleted, and no stored image outlives the rows that named it.
import { existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { closeDatabase, getDatabase } from '../../data/database';
import { findTestHost, routePageTo } from '../../data/testing/testHost';
import { KILL_PHASES, armRequestKill, type KillPhase } from '../../data/testing/requestKill';
import { deleteCard } from '../../notes/service/deckCards';
import { startTestHost, type RunningTestHost } from '../../../tests/support/test-host.mjs';
import { deleteDeck, deleteSubjectAreaWithDecks } from './decks';
import { deleteSubjectArea } from './subjectAreas';

const executable = findTestHost();

const FLOWS: readonly { name: string; run: () => Promise<void> }[] = [
  { name: 'the last deck of an area', run: () => deleteDeck('deck-1') },
  { name: 'an area with its decks', run: () => deleteSubjectAreaWithDecks('area-b') },
  { name: 'an area alone', run: () => deleteSubjectArea('area-a') },
  { name: 'the last card of a note', run: () => deleteCard('deck-2-basic-card') },
];

const image = (name: string) =>
  `${name
    .replace(/[^0-9]/g, '')
    .padStart(8, '0')
    .slice(-8)}-0000-4000-8000-000000000000.png`;
const SNAPSHOT_TABLES = [
  'subject_areas',
  'decks',
  'card_notes',
  'cards',
  'card_media',
  'note_media',
  'reviews',
  'card_review_facts',
  'deck_card_counts',
  'review_rating_counts',
  'review_slots',
  'review_spans',
];

describe('a deletion cut off by a crash of the host', () => {
  let host: RunningTestHost | undefined;
  let unroute = () => {};

  async function start(root?: string): Promise<void> {
    host = await startTestHost(executable, { root });
    unroute();
    unroute = routePageTo({ ...host, baseUrl: host.url, home: '', configDir: '', localDataDir: '', cacheDir: '' });
  }

  const folder = (name: string) => join(host!.appData, name);

  const armKill = (killAt: number, phase: KillPhase) => armRequestKill(() => host!.kill(), killAt, phase);

  function storeFile(relativePath: string): void {
    const [name, file] = relativePath.split('/');
    mkdirSync(folder(name), { recursive: true });
    writeFileSync(join(folder(name), file), relativePath);
  }

  // Two areas, four decks; every deck has a two-card note with a note image, a basic note with a card image,
  // and reviews a day apart, some of the areas' decks a cover.
  async function seed(): Promise<void> {
    await closeDatabase().catch(() => undefined);
    for (const entry of ['tavori-learn.db', 'tavori-learn.db-wal', 'tavori-learn.db-shm']) {
      rmSync(join(host!.appConfig, entry), { force: true });
    }
    for (const name of ['media', 'deck-covers']) rmSync(folder(name), { recursive: true, force: true });
    const database = await getDatabase();
    const run = (query: string, values: (string | number | null)[] = []) => database.execute(query, values);
    await run(
      "INSERT INTO subject_areas (id, name, sort_order, created_at) VALUES ('area-a', 'A', 0, '2026-01-01T00:00:00.000Z')",
    );
    await run(
      "INSERT INTO subject_areas (id, name, sort_order, created_at) VALUES ('area-b', 'B', 1, '2026-01-01T00:00:00.000Z')",
    );
    const decks: [string, string | null][] = [
      ['deck-1', 'area-a'],
      ['deck-2', 'area-b'],
      ['deck-3', 'area-b'],
      ['deck-4', null],
    ];
    let review = 0;
    for (const [index, [deck, area]] of decks.entries()) {
      const cover = area === null ? null : `deck-covers/${image(`1${index}`)}`;
      if (cover !== null) storeFile(cover);
      await run(
        "INSERT INTO decks (id, name, created_at, subject_area_id, sort_order, cover_path) VALUES ($1, $1, '2026-01-01T00:00:00.000Z', $2, $3, $4)",
        [deck, area, index, cover],
      );
      for (const note of [`${deck}-pair`, `${deck}-basic`]) {
        const type = note.endsWith('pair') ? 'reverse' : 'basic';
        await run(
          "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ($1, $2, $3, '{}', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')",
          [note, deck, type],
        );
        const cards = type === 'reverse' ? [`${note}-forward`, `${note}-backward`] : [`${note}-card`];
        for (const card of cards) {
          await run(
            "INSERT INTO cards (id, deck_id, front, back, created_at, note_id, fsrs_state, next_review_at) VALUES ($1, $2, 'F', 'B', '2026-01-01T00:00:00.000Z', $3, $4, $5)",
            [card, deck, note, '{"state":2,"stability":3.5,"lapses":0}', '2026-02-01T00:00:00.000Z'],
          );
          for (let step = 0; step < 3; step += 1) {
            review += 1;
            const day = String(1 + ((review * 7) % 27)).padStart(2, '0');
            await run(
              "INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) VALUES ($1, $2, $3, $4, '2026-02-01T00:00:00.000Z', 1, 2, '{}')",
              [`review-${review}`, card, 1 + (review % 4), `2026-01-${day}T${String(review % 24).padStart(2, '0')}:15:00.000Z`],
            );
          }
        }
        const file = `media/${image(`2${index}${type === 'reverse' ? 1 : 2}`)}`;
        storeFile(file);
        if (type === 'reverse') {
          await run(
            "INSERT INTO note_media (id, note_id, role, relative_path, mime_type, original_name) VALUES ($1, $2, 'image', $3, 'image/png', 'n.png')",
            [`${note}-image`, note, file],
          );
        } else {
          await run(
            "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name) VALUES ($1, $2, 'front', $3, 'image/png', 'c.png')",
            [`${note}-image`, cards[0], file],
          );
        }
      }
    }
  }

  async function snapshot(): Promise<Record<string, unknown>> {
    const database = await getDatabase();
    const state: Record<string, unknown> = {};
    for (const table of SNAPSHOT_TABLES) state[table] = await database.select(`SELECT * FROM ${table} ORDER BY 1, 2`);
    for (const name of ['media', 'deck-covers']) state[name] = existsSync(folder(name)) ? readdirSync(folder(name)).sort() : [];
    return state;
  }

  afterAll(async () => {
    await closeDatabase().catch(() => undefined);
    unroute();
    await host?.stop();
  });

  it.each(FLOWS)(
    'leaves $name whole or wholly deleted, wherever it is cut off',
    async ({ run }) => {
      await start();
      await seed();
      const before = await snapshot();
      const counting = armKill(-1, 'before it is sent');
      await run();
      const requests = counting.requests();
      unroute();
      unroute = routePageTo({ ...host!, baseUrl: host!.url, home: '', configDir: '', localDataDir: '', cacheDir: '' });
      const after = await snapshot();
      expect(after).not.toEqual(before);

      const outcomes = { kept: 0, deleted: 0 };
      for (let killAt = 0; killAt < requests; killAt += 1) {
        const phase = KILL_PHASES[killAt % KILL_PHASES.length];
        const label = `request ${killAt} of ${requests}, ${phase}`;
        await seed();
        const kill = armKill(killAt, phase);
        await run().catch(() => undefined);
        expect(kill.killed(), label).toBe(true);
        await closeDatabase().catch(() => undefined);
        await start(host!.folders.root);

        const state = await snapshot();
        if (JSON.stringify(state) === JSON.stringify(before)) outcomes.kept += 1;
        else {
          expect(state, label).toEqual(after);
          outcomes.deleted += 1;
        }
      }
      expect(outcomes.kept).toBeGreaterThan(0);
      expect(outcomes.deleted).toBeGreaterThan(0);
      await closeDatabase().catch(() => undefined);
      unroute();
      await host!.stop();
      host = undefined;
    },
    600_000,
  );
});
