import { join } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { resolveDataLocations } from '../data/dataLocations';
import { closeDatabase, getDatabase, reopenDatabase } from '../data/database';
import { findTestHost, resetPageData, useTestHostLifecycle } from '../data/testing/testHost';
import { deleteDeck } from '../decks/decksData';
import { deleteCard } from '../notes/service/deckCards';
import { invoke } from '../platform';
import { parseCardImport } from '../portability/cardImportParser';
import { importCardRecords } from '../portability/importCardRecords';
import { loadStatisticsOverview } from '../statistics/loadStatisticsOverview';
import { referenceLoadStatisticsOverview } from './testing/reference/referenceStatisticsOverview';

const executable = findTestHost();
const now = new Date('2025-06-15T10:00:00.000Z');

// Each deck's reviews counted by the plain statement over the reviews of its cards, beside the kept totals.
const COUNTED =
  'SELECT d.id AS deck, (SELECT COUNT(*) FROM reviews r INNER JOIN cards c ON c.id = r.card_id WHERE c.deck_id = d.id) AS reviews, ' +
  '(SELECT COALESCE(SUM(r.rating >= 3), 0) FROM reviews r INNER JOIN cards c ON c.id = r.card_id WHERE c.deck_id = d.id) AS successful ' +
  'FROM decks d ORDER BY d.id';
const KEPT =
  'SELECT d.id AS deck, COALESCE(t.reviews, 0) AS reviews, COALESCE(t.successful, 0) AS successful ' +
  'FROM decks d LEFT JOIN deck_review_totals t ON t.deck_id = d.id ORDER BY d.id';
const STRAY = 'SELECT deck_id FROM deck_review_totals WHERE deck_id NOT IN (SELECT id FROM decks)';

async function rows(query: string, values: (string | number)[] = []): Promise<Record<string, unknown>[]> {
  return (await getDatabase()).select(query, values);
}

async function run(query: string, values: (string | number)[] = []): Promise<void> {
  await (await getDatabase()).execute(query, values);
}

// Decks of notes with one or two cards each, and reviews of every rating.
async function seed(): Promise<void> {
  const at = '2025-06-01T08:00:00.000Z';
  for (const [deck, name] of [
    ['bio', 'Biologie'],
    ['chem', 'Chemie'],
    ['empty', 'Leer'],
  ]) {
    await run('INSERT INTO decks (id, name, created_at) VALUES ($1, $2, $3)', [deck, name, at]);
  }
  const cards: [card: string, deck: string, note: string, ratings: number[]][] = [
    ['b1', 'bio', 'nb1', [1, 3, 3, 4]],
    ['b2', 'bio', 'nb1', [2, 2]],
    ['b3', 'bio', 'nb3', []],
    ['c1', 'chem', 'nc1', [4, 1, 3]],
    ['c2', 'chem', 'nc2', [3]],
  ];
  for (const [card, deck, note, ratings] of cards) {
    await run(
      'INSERT OR IGNORE INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ($1, $2, \'basic\', \'{"front":"F","back":"B"}\', $3, $3)',
      [note, deck, at],
    );
    await run(
      "INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES ($1, $2, $3, 'B', $4, $5, 'basic')",
      [card, deck, `F ${card}`, at, note],
    );
    for (const [index, rating] of ratings.entries()) {
      await run(
        'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
          "VALUES ($1, $2, $3, $4, $4, 0, 1, '{}')",
        [`${card}-${index}`, card, rating, `2025-06-0${index + 2}T09:00:00.000Z`],
      );
    }
  }
}

async function expectTotalsAsCounted(): Promise<void> {
  expect(await rows(KEPT)).toEqual(await rows(COUNTED));
  expect(await rows(STRAY)).toEqual([]);
  const { decks } = await loadStatisticsOverview(now);
  expect(decks).toEqual((await referenceLoadStatisticsOverview(now)).decks);
}

// Into the app's own data folder, where the host lets the page write without a dialog.
async function exportedBackup(folder: string): Promise<string> {
  const locations = await resolveDataLocations();
  const targetPath = join(folder, 'totals-backup.tavori');
  await invoke('export_tavori_learn_backup', {
    databasePath: locations.databasePath,
    cardMediaPath: locations.cardMediaPath,
    deckCoverPath: locations.deckCoverPath,
    targetPath,
    deckId: null,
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

const CHANGES: [string, () => Promise<void>][] = [
  [
    'a review added, one deleted and one rated again',
    async () => {
      await run(
        'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
          "VALUES ('b3-0', 'b3', 3, '2025-06-10T09:00:00.000Z', '2025-06-10T09:00:00.000Z', 0, 1, '{}')",
      );
      await run("DELETE FROM reviews WHERE id = 'b1-1'");
      await run("UPDATE reviews SET rating = 1 WHERE id = 'c1-0'");
      await run("UPDATE reviews SET card_id = 'b2' WHERE id = 'c2-0'");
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
        await run(
          'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
            "VALUES ('late-0', 'late', 4, '2025-06-11T09:00:00.000Z', '2025-06-11T09:00:00.000Z', 0, 1, '{}')",
        );
        await run(
          "INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES ('late', 'chem', 'F', 'B', '2025-06-01T08:00:00.000Z', 'nc2', 'basic')",
        );
      } finally {
        await database.execute('PRAGMA foreign_keys = ON');
      }
    },
  ],
];

describe('the per-deck review totals the triggers keep', () => {
  const host = useTestHostLifecycle(executable);

  beforeEach(async () => {
    await resetPageData(host());
    await seed();
  });

  it('match the plain count of every deck as the reviews are written', async () => {
    await expectTotalsAsCounted();
    expect(await rows(KEPT)).toEqual([
      { deck: 'bio', reviews: 6, successful: 3 },
      { deck: 'chem', reviews: 4, successful: 3 },
      { deck: 'empty', reviews: 0, successful: 0 },
    ]);
  });

  it.each(CHANGES)('match the plain count after %s', async (_, change) => {
    await change();
    await expectTotalsAsCounted();
  });

  it('are those of the backup after a restore over other rows', async () => {
    const backup = await exportedBackup(host().localDataDir);
    const before = await rows(COUNTED);
    await deleteDeck('chem');
    await run(
      'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
        "VALUES ('b3-0', 'b3', 1, '2025-06-10T09:00:00.000Z', '2025-06-10T09:00:00.000Z', 0, 1, '{}')",
    );
    await restored(backup);
    expect(await rows(COUNTED)).toEqual(before);
    await expectTotalsAsCounted();
  });

  it('are filled once on a file from before they were kept, and not again on the next open', async () => {
    for (const trigger of [
      'trg_reviews_totals_insert',
      'trg_reviews_totals_delete',
      'trg_reviews_totals_update',
      'trg_cards_totals_insert',
      'trg_cards_totals_delete',
      'trg_cards_totals_move',
      'trg_decks_totals_delete',
    ]) {
      await run(`DROP TRIGGER ${trigger}`);
    }
    await run('DROP TABLE deck_review_totals');
    await run(
      'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
        "VALUES ('b3-0', 'b3', 3, '2025-06-10T09:00:00.000Z', '2025-06-10T09:00:00.000Z', 0, 1, '{}')",
    );
    await reopenDatabase();
    await expectTotalsAsCounted();
    await reopenDatabase();
    await expectTotalsAsCounted();
  });
});
