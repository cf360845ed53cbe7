import { join } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { resolveDataLocations } from '../data/dataLocations';
import { COLLECTION_PREPARING_EVENT, type CollectionPreparingDetail } from '../data/collectionPreparation';
import { closeDatabase, getDatabase, reopenDatabase } from '../data/database';
import { findTestHost, resetPageData, useTestHostLifecycle } from '../data/testing/testHost';
import { deleteDeck } from '../decks/data/decks';
import { deleteCard } from '../notes/service/deckCards';
import { referenceLoadFsrsInsights } from './reference/referenceFsrsInsights';
import { referenceLoadStatisticsOverview } from './reference/referenceStatisticsOverview';
import { Database, invoke } from '../platform';
import { parseCardImport } from '../portability/cardImportParser';
import { importCardRecords } from '../portability/importCardRecords';
import { loadFsrsInsights } from '../statistics/loadFsrsInsights';
import { loadStatisticsOverview } from '../statistics/loadStatisticsOverview';
import { loadOverview } from '../overview/loadOverview';
import { overviewFigures } from './readFigures';
import { referenceLoadOverview } from './reference/referenceOverview';
import type { FsrsInsights } from '../statistics/statisticsTypes';
import { RANGED_REVIEW } from '../lib/reviewDays/reviewDaySql';

const executable = findTestHost();
const now = new Date('2025-06-15T10:00:00.000Z');

// The kept rows beside the same rows worked out again from the cards and reviews as they are now.
const KEPT = 'SELECT * FROM card_review_facts ORDER BY card_id';
const RECOMPUTED = 'SELECT * FROM card_review_facts_source ORDER BY card_id';
const DERIVED_TRIGGERS = "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name GLOB 'trg_card_review_facts_*'";
// The kept counts beside the same counts of the cards and reviews as they are now.
const KEPT_COUNTS = [
  'SELECT deck_id, cards, new_cards FROM deck_card_counts ORDER BY deck_id',
  'SELECT rating, reviews FROM review_rating_counts ORDER BY rating',
];
const RECOUNTED = [
  'SELECT deck_id, COUNT(*) AS cards, SUM(next_review_at IS NULL) AS new_cards FROM cards GROUP BY deck_id ORDER BY deck_id',
  'SELECT rating, COUNT(*) AS reviews FROM reviews GROUP BY rating ORDER BY rating',
];
const COUNT_TRIGGERS =
  "SELECT name FROM sqlite_master WHERE type = 'trigger' AND (name GLOB 'trg_deck_card_counts_*' OR name GLOB 'trg_review_rating_counts_*')";
// The kept spans beside the ranged review moments as they are now, cut where two lie 20 hours or more apart.
const KEPT_SPANS = 'SELECT first_at, last_at FROM review_spans ORDER BY first_at';
const RESPANNED =
  'SELECT MIN(at) AS first_at, MAX(at) AS last_at FROM (SELECT at, SUM(opens) OVER (ORDER BY at, id) AS span FROM (' +
  'SELECT at, id, COALESCE(ms - LAG(ms) OVER (ORDER BY at, id) >= 20 * 3600000, 1) AS opens FROM (SELECT reviewed_at AS at, id, ' +
  `CAST(round((julianday(reviewed_at) - 2440587.5) * 86400000) AS INTEGER) AS ms FROM reviews WHERE ${RANGED_REVIEW}))) ` +
  'GROUP BY span ORDER BY first_at';
// The kept reviews per quarter hour beside the same counted again.
const KEPT_SLOTS = 'SELECT slot, reviews, successful FROM review_slots ORDER BY slot';
const RESLOTTED =
  'SELECT CAST(round((julianday(reviewed_at) - 2440587.5) * 86400000) AS INTEGER) / 900000 AS slot, COUNT(*) AS reviews, ' +
  `SUM(rating >= 3) AS successful FROM reviews WHERE ${RANGED_REVIEW} GROUP BY 1 ORDER BY 1`;
const SPAN_TRIGGERS =
  "SELECT name FROM sqlite_master WHERE type = 'trigger' AND (name GLOB 'trg_review_spans_*' OR name GLOB 'trg_review_slots_*')";

const insightFigures = (insights: FsrsInsights) => ({
  ...insights,
  forecast: insights.forecast.map(({ key, count }) => ({ key, count })),
});

async function rows(query: string): Promise<Record<string, unknown>[]> {
  return (await getDatabase()).select(query);
}

async function run(query: string, values: (string | number)[] = []): Promise<void> {
  await (await getDatabase()).execute(query, values);
}

function state(stability: number, lapses: number, lastReview: string): string {
  return JSON.stringify({
    due: '2025-06-16T10:00:00.000Z',
    stability,
    difficulty: 5,
    elapsed_days: 3,
    scheduled_days: 4,
    learning_steps: 0,
    reps: 4,
    lapses,
    state: 2,
    last_review: lastReview,
  });
}

async function insertReview(id: string, card: string, rating: number, at: string): Promise<void> {
  await run(
    'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
      "VALUES ($1, $2, $3, $4, $4, 2, 2, '{}')",
    [id, card, rating, at],
  );
}

// Decks of notes with one or two cards each, states of every kind and reviews of every rating.
async function seed(): Promise<void> {
  const at = '2025-06-01T08:00:00.000Z';
  for (const [deck, name] of [
    ['bio', 'Biologie'],
    ['chem', 'Chemie'],
    ['empty', 'Leer'],
  ]) {
    await run('INSERT INTO decks (id, name, created_at) VALUES ($1, $2, $3)', [deck, name, at]);
  }
  const cards: [card: string, deck: string, note: string, fsrs: string | null, due: string | null, ratings: number[]][] = [
    ['b1', 'bio', 'nb1', state(3, 2, '2025-06-10T09:00:00.000Z'), '2025-06-13T09:00:00.000Z', [1, 3, 3, 1]],
    ['b2', 'bio', 'nb1', state(40, 0, '2025-06-12T09:00:00.000Z'), '2025-06-17T09:00:00.000Z', [2, 2]],
    ['b3', 'bio', 'nb3', null, null, []],
    ['c1', 'chem', 'nc1', state(1.5, 1, '2025-05-01T09:00:00.000Z'), '2025-06-20T09:00:00.000Z', [4, 1, 3]],
    ['c2', 'chem', 'nc2', '{"state": 2, "state": 0, "stability": 4}', 'morgen', [3]],
  ];
  for (const [card, deck, note, fsrs, due, ratings] of cards) {
    await run(
      'INSERT OR IGNORE INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ($1, $2, \'basic\', \'{"front":"F","back":"B"}\', $3, $3)',
      [note, deck, at],
    );
    await (
      await getDatabase()
    ).execute(
      'INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key, fsrs_state, next_review_at) ' +
        "VALUES ($1, $2, $3, 'B', $4, $5, 'basic', $6, $7)",
      [card, deck, `F ${card}`, at, note, fsrs, due],
    );
    for (const [index, rating] of ratings.entries()) {
      await insertReview(`${card}-${index}`, card, rating, `2025-06-0${index + 2}T09:00:00.000Z`);
    }
  }
}

// What the open announced to the page while `work` ran.
async function preparingAnnouncementsDuring(work: () => Promise<unknown>): Promise<CollectionPreparingDetail[]> {
  const announced: CollectionPreparingDetail[] = [];
  const listen = (event: Event) => announced.push((event as CustomEvent<CollectionPreparingDetail>).detail);
  window.addEventListener(COLLECTION_PREPARING_EVENT, listen);
  try {
    await work();
  } finally {
    window.removeEventListener(COLLECTION_PREPARING_EVENT, listen);
  }
  return announced;
}

async function expectFactsAsRecomputed(): Promise<void> {
  expect(await rows(KEPT)).toEqual(await rows(RECOMPUTED));
  for (const [index, kept] of KEPT_COUNTS.entries()) expect(await rows(kept)).toEqual(await rows(RECOUNTED[index]));
  expect(await rows(KEPT_SPANS)).toEqual(await rows(RESPANNED));
  expect(await rows(KEPT_SLOTS)).toEqual(await rows(RESLOTTED));
  expect(overviewFigures(await loadOverview(now))).toEqual(await referenceLoadOverview(now));
  expect(await loadStatisticsOverview(now)).toEqual(await referenceLoadStatisticsOverview(now));
  expect(insightFigures(await loadFsrsInsights('en-US', 'Today', now))).toEqual(await referenceLoadFsrsInsights(now));
}

// Into the app's own data folder, where the host lets the page write without a dialog.
async function exportedBackup(folder: string, deckId: string | null): Promise<string> {
  const locations = await resolveDataLocations();
  const targetPath = join(folder, `facts-backup-${deckId ?? 'all'}.tavori`);
  await invoke('export_tavori_learn_backup', {
    databasePath: locations.databasePath,
    cardMediaPath: locations.cardMediaPath,
    deckCoverPath: locations.deckCoverPath,
    targetPath,
    deckId,
    exportedAt: now.toISOString(),
  });
  return targetPath;
}

// As the settings page runs it: the page's connection closed, the host's restore, then the page opens the file again.
async function restored(sourcePath: string): Promise<void> {
  const locations = await resolveDataLocations();
  await closeDatabase();
  await invoke('restore_tavori_learn_backup', {
    sourcePath,
    databasePath: locations.databasePath,
    cardMediaPath: locations.cardMediaPath,
    deckCoverPath: locations.deckCoverPath,
    safetyExportedAt: now.toISOString(),
  });
  await reopenDatabase();
}

// Changes that happen in one piece, each followed by the check.
const CHANGES: [string, () => Promise<void>][] = [
  [
    'a review written as a rating writes it, after the card state',
    async () => {
      await run("UPDATE cards SET fsrs_state = $1, next_review_at = '2025-06-15T11:00:00.000Z' WHERE id = 'b2'", [
        state(0.5, 3, '2025-06-15T09:00:00.000Z'),
      ]);
      await insertReview('b2-2', 'b2', 1, '2025-06-15T09:00:00.000Z');
    },
  ],
  ['a first review of a new card', () => insertReview('b3-0', 'b3', 3, '2025-06-10T09:00:00.000Z')],
  ['an older review written after a newer one', () => insertReview('b1-old', 'b1', 4, '2025-05-01T09:00:00.000Z')],
  ['the newest review of a card deleted', () => run("DELETE FROM reviews WHERE id = 'b1-3'")],
  ['every review deleted', () => run('DELETE FROM reviews')],
  [
    'reviews changed in place',
    async () => {
      await run("UPDATE reviews SET rating = 1 WHERE id = 'c1-2'");
      await run("UPDATE reviews SET card_id = 'b2' WHERE id = 'c2-0'");
      await run("UPDATE reviews SET reviewed_at = '2025-06-14T09:00:00.000Z' WHERE id = 'b1-0'");
    },
  ],
  [
    'a card deleted, alone and as the last card of its note',
    async () => {
      await deleteCard('b1');
      await deleteCard('c1');
    },
  ],
  ['a note deleted with its cards', () => run("DELETE FROM card_notes WHERE id = 'nb1'")],
  ['a deck deleted with its cards and reviews', () => deleteDeck('bio')],
  [
    'a deck deleted and made again under the same id',
    async () => {
      await deleteDeck('chem');
      await run("INSERT INTO decks (id, name, created_at) VALUES ('chem', 'Chemie', '2025-06-02T00:00:00.000Z')");
    },
  ],
  ['a card moved to another deck', () => run("UPDATE cards SET deck_id = 'empty' WHERE id = 'c1'")],
  [
    'every card of a deck moved to another in one statement',
    () => run("UPDATE cards SET deck_id = 'chem' WHERE deck_id = 'bio'"),
  ],
  [
    'ratings outside the four, stored as a fraction, as text and changed to each other',
    async () => {
      await run(
        'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
          "VALUES ('odd-0', 'b3', 2.5, $1, $1, 0, 1, '{}'), ('odd-1', 'b3', 'gut', $1, $1, 0, 1, '{}'), ('odd-2', 'b3', '3', $1, $1, 0, 1, '{}')",
        ['2025-06-11T09:00:00.000Z'],
      );
      await run("UPDATE reviews SET rating = 'gut' WHERE id = 'odd-0'");
      await run("DELETE FROM reviews WHERE id = 'odd-1'");
    },
  ],
  [
    'reviews hours apart joined into spans and split again, next to moments the page does not range',
    async () => {
      const moments = [
        '2025-06-02T20:00:00.000Z',
        '2025-06-03T03:00:00.000Z',
        '2025-06-02T23:59:59.999Z',
        '2025-06-04T04:59:59.999Z',
      ];
      for (const [index, at] of moments.entries()) await insertReview(`near-${index}`, 'b3', 3, at);
      await insertReview('near-odd', 'b3', 3, '2025-06-03 12:00:00');
      await run("DELETE FROM reviews WHERE id IN ('b1-1', 'near-1')");
      await run("UPDATE reviews SET reviewed_at = '2025-06-03 01:00:00' WHERE id = 'b2-1'");
      await run("UPDATE reviews SET reviewed_at = '2025-06-08T12:00:00.000Z' WHERE id = 'near-odd'");
      await run("DELETE FROM reviews WHERE reviewed_at < '2025-06-03'");
    },
  ],
  [
    'cards imported from CSV into a reviewed deck and new ones',
    async () => {
      const { records } = parseCardImport(['deck;front;back', 'Biologie;Neu?;Ja', 'Physik;Kraft?;F = m a'].join('\n'));
      await importCardRecords(records);
    },
  ],
  [
    'reviews of a card id stored before the card, with foreign keys off',
    async () => {
      const database = await getDatabase();
      await database.execute('PRAGMA foreign_keys = OFF');
      try {
        await insertReview('late-0', 'late', 1, '2025-06-11T09:00:00.000Z');
        await run(
          "INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key, fsrs_state) VALUES ('late', 'chem', 'F', 'B', '2025-06-01T08:00:00.000Z', 'nc2', 'basic', $1)",
          [state(2, 4, '2025-06-11T09:00:00.000Z')],
        );
      } finally {
        await database.execute('PRAGMA foreign_keys = ON');
      }
    },
  ],
];

describe('the per-card review facts and the counts the triggers keep', () => {
  const host = useTestHostLifecycle(executable);

  beforeEach(async () => {
    await resetPageData(host());
    await seed();
  });

  it('match the cards and reviews as they are written', async () => {
    await expectFactsAsRecomputed();
    const kept = await rows('SELECT card_id, reviews, successful, last_rating, la, sure FROM card_review_facts ORDER BY card_id');
    expect(kept).toEqual([
      { card_id: 'b1', reviews: 4, successful: 2, last_rating: 1, la: 1, sure: 1 },
      { card_id: 'b2', reviews: 2, successful: 0, last_rating: 2, la: 0, sure: 1 },
      { card_id: 'b3', reviews: 0, successful: 0, last_rating: null, la: 0, sure: 0 },
      { card_id: 'c1', reviews: 3, successful: 2, last_rating: 3, la: 0, sure: 1 },
      { card_id: 'c2', reviews: 1, successful: 1, last_rating: 3, la: 0, sure: 0 },
    ]);
  });

  it.each(CHANGES)('match them again after %s', async (_, change) => {
    await change();
    await expectFactsAsRecomputed();
  });

  // Moments a few hours to a few days apart, now and then in a form the page does not range, written, moved
  // and removed in any order.
  it('keep the spans of review moments through any sequence of writes', async () => {
    let seed = 7;
    const random = (below: number) => {
      seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648;
      return seed % below;
    };
    const moment = () => {
      if (random(20) === 0) return ['2025-06-05 10:00:00', '2024-02-29T10:00:00.000Z', '1969-12-31T23:00:00.000Z'][random(3)];
      return new Date(Date.UTC(2025, 5, 1) + random(12) * 86_400_000 + (random(4) - 2) * random(24) * 3_600_000).toISOString();
    };
    for (let step = 0; step < 80; step += 1) {
      const choice = random(10);
      if (choice < 5) await insertReview(`walk-${step}`, 'b3', 3, moment());
      else if (choice < 8)
        await run('DELETE FROM reviews WHERE id = (SELECT id FROM reviews ORDER BY id LIMIT 1 OFFSET $1)', [random(8)]);
      else
        await run('UPDATE reviews SET reviewed_at = $1 WHERE id = (SELECT id FROM reviews ORDER BY id LIMIT 1 OFFSET $2)', [
          moment(),
          random(8),
        ]);
      if (step % 10 !== 9) continue;
      expect(await rows(KEPT_SPANS)).toEqual(await rows(RESPANNED));
      expect(await rows(KEPT_SLOTS)).toEqual(await rows(RESLOTTED));
    }
  });

  it.each([null, 'chem'])('are rebuilt by a restore (deck %s) over other rows', async (deckId) => {
    const backup = await exportedBackup(host().localDataDir, deckId);
    await deleteCard('c2');
    await insertReview('b3-0', 'b3', 1, '2025-06-10T09:00:00.000Z');
    await run("UPDATE reviews SET rating = 4 WHERE id = 'c1-1'");
    await restored(backup);
    await expectFactsAsRecomputed();
    expect((await rows(DERIVED_TRIGGERS)).length).toBe(6);
    expect((await rows(COUNT_TRIGGERS)).length).toBe(6);
    expect((await rows(SPAN_TRIGGERS)).length).toBe(9);
  });

  it('are filled once on a file from before they were kept, and kept from then on', async () => {
    for (const { name } of [...(await rows(DERIVED_TRIGGERS)), ...(await rows(COUNT_TRIGGERS)), ...(await rows(SPAN_TRIGGERS))])
      await run(`DROP TRIGGER ${String(name)}`);
    for (const table of ['card_review_facts', 'deck_card_counts', 'review_rating_counts', 'review_spans', 'review_slots'])
      await run(`DROP TABLE ${table}`);
    await insertReview('b3-0', 'b3', 3, '2025-06-10T09:00:00.000Z');
    await run("UPDATE app_settings SET language = 'en' WHERE id = 1");
    const announced = await preparingAnnouncementsDuring(reopenDatabase);
    expect(announced).toEqual([{ storedLanguage: 'en' }]);
    await expectFactsAsRecomputed();
    await insertReview('b3-1', 'b3', 1, '2025-06-11T09:00:00.000Z');
    expect(await preparingAnnouncementsDuring(reopenDatabase)).toEqual([]);
    await expectFactsAsRecomputed();
  });

  it('announce the fill of the reviews per quarter hour alone, once, and keep them from then on', async () => {
    for (const { name } of await rows(SPAN_TRIGGERS)) await run(`DROP TRIGGER ${String(name)}`);
    for (const table of ['review_spans', 'review_slots']) await run(`DROP TABLE ${table}`);
    await insertReview('b3-0', 'b3', 3, '2025-06-10T09:00:00.000Z');
    await run("UPDATE app_settings SET language = 'en' WHERE id = 1");
    expect(await preparingAnnouncementsDuring(reopenDatabase)).toEqual([{ storedLanguage: 'en' }]);
    await expectFactsAsRecomputed();
    await insertReview('b3-1', 'b3', 1, '2025-06-11T09:00:00.000Z');
    expect(await preparingAnnouncementsDuring(reopenDatabase)).toEqual([]);
    await expectFactsAsRecomputed();
  });

  it('are not worked out again when a file whose rows exist opens', async () => {
    // Every read of this stand-in for the rows' definition fails, so an open that read it would fail.
    await run('DROP VIEW card_review_facts_source');
    await run(
      "CREATE VIEW card_review_facts_source AS SELECT json(id || '{') AS deck_id, id AS card_id, 0, 0, NULL, 0, 0, 0, NULL, NULL, NULL, NULL, 0, NULL FROM cards",
    );
    expect(await preparingAnnouncementsDuring(reopenDatabase)).toEqual([]);
    expect((await rows('SELECT COUNT(*) AS count FROM card_review_facts'))[0]?.count).toBe(5);

    // The same file without its rows does read it: the stand-in is a real probe.
    await run('DELETE FROM card_review_facts');
    const failedOpen = preparingAnnouncementsDuring(async () => {
      try {
        await reopenDatabase();
      } finally {
        // A failed open leaves the page no handle to close, so the host's connection is closed here.
        await Database.closeAll();
      }
    });
    await expect(failedOpen).rejects.toMatch(/malformed JSON/);
  });

  it('cost an open of a file without cards nothing to fill and nothing to announce', async () => {
    await run('DELETE FROM decks');
    expect(await preparingAnnouncementsDuring(reopenDatabase)).toEqual([]);
    expect(await rows(KEPT)).toEqual([]);
  });
});
