// A card import against the real host with failures injected into the host's file calls (libfiu):
// it ends in a message or in success, and once the host is started again without injection the
// collection is exactly the one before the import or the one with all of it, and sound.
import { existsSync } from 'node:fs';
import { afterAll, describe, expect, it } from 'vitest';
import { closeDatabase, getDatabase } from '../data/database';
import { findTestHost, routePageTo } from '../data/testing/testHost';
import { messageOf } from '../lib/messageOf';
import { startTestHost, type RunningTestHost } from '../../tests/support/test-host.mjs';
import { parseCardImport } from './cardImportParser';
import { importCardRecords } from './importCardRecords';

const executable = findTestHost();
const PRELOAD = ['/usr/lib/fiu/fiu_run_preload.so', '/usr/lib/fiu/fiu_posix_preload.so'];

interface FaultCase {
  names: string; // the libfiu failure points
  probability: number;
  seed: number;
}

// An import reaches the disk only through SQLite's opens, reads and writes (its WAL is not synced per
// commit and it lists no folder), so those are the points that fail. Chosen so that the failures land
// on every step: opening the database, beginning, a card halfway, the commit; one case succeeds.
const CASES: FaultCase[] = [
  { names: 'posix/io/oc/*', probability: 0.003, seed: 1 },
  { names: 'posix/io/oc/*', probability: 0.003, seed: 2 },
  { names: 'posix/io/oc/*', probability: 0.1, seed: 2 },
  { names: 'posix/io/rw/*', probability: 0.003, seed: 1 },
  { names: 'posix/io/rw/*', probability: 0.003, seed: 2 },
  { names: 'posix/io/rw/*', probability: 0.02, seed: 1 },
  { names: 'posix/io/rw/*', probability: 0.1, seed: 1 },
];

function faults({ names, probability, seed }: FaultCase): Record<string, string> {
  return {
    LD_PRELOAD: PRELOAD.join(' '),
    FIU_PRNG_SEED: String(seed),
    TZ_TESTHOST_FAULTS: `enable_random name=${names},probability=${probability}`,
  };
}

async function collection() {
  const database = await getDatabase();
  const read = (query: string) => database.select(query);
  return {
    areas: await read('SELECT * FROM subject_areas ORDER BY id'),
    decks: await read('SELECT * FROM decks ORDER BY id'),
    notes: await read('SELECT * FROM card_notes ORDER BY id'),
    cards: await read('SELECT * FROM cards ORDER BY id'),
    runs: await read('SELECT * FROM card_import_runs'),
    integrity: await read('PRAGMA integrity_check'),
  };
}

describe('a card import on a failing disk', () => {
  let host: RunningTestHost | undefined;
  let unroute = () => {};

  async function start(root?: string, env?: Record<string, string>): Promise<void> {
    host = await startTestHost(executable, { root, env });
    unroute();
    unroute = routePageTo({ ...host, baseUrl: host.url, home: '', configDir: '', localDataDir: '', cacheDir: '' });
  }

  async function end(): Promise<void> {
    await closeDatabase().catch(() => undefined);
    await host?.kill();
  }

  afterAll(async () => {
    await closeDatabase().catch(() => undefined);
    unroute();
    await host?.stop();
  });

  it('ends wholly without or wholly with the file, whatever call fails', async () => {
    expect(
      PRELOAD.every((library) => existsSync(library)),
      'libfiu is missing: scripts/install-deps.sh',
    ).toBe(true);
    const lines = ['subject_area;deck;front;back'];
    for (let row = 0; row < 40; row += 1) lines.push(`Gebiet ${row % 2};Deck ${row % 3};F${row};B${row}`);
    const { records } = parseCardImport(lines.join('\n'));

    await start();
    const root = host!.folders.root;
    let before = await collection();
    await end();
    const outcomes = { succeeded: 0, failed: 0, messages: new Set<string>() };
    for (const fault of CASES) {
      const label = `${fault.names} at ${fault.probability}, seed ${fault.seed}`;
      await start(root, faults(fault));
      const outcome = await importCardRecords(records).then(
        () => null,
        (error: unknown) => messageOf(error) ?? String(error),
      );
      await end();
      if (outcome === null) outcomes.succeeded += 1;
      else {
        outcomes.failed += 1;
        expect(outcome).not.toBe('');
        outcomes.messages.add(outcome.split(':')[0]);
      }

      await start(root);
      const after = await collection();
      await end();
      expect(after.integrity).toEqual([{ integrity_check: 'ok' }]);
      expect(after.runs).toEqual([]);
      if (outcome === null || after.cards.length !== before.cards.length) {
        expect(after.cards.length, label).toBe(before.cards.length + records.length);
      } else {
        expect(after, label).toEqual(before);
      }
      before = after;
    }
    // Without a single failure the injection did not reach the host.
    expect(outcomes.failed).toBeGreaterThan(0);
    console.info(
      `import with faults: ${CASES.length} cases, ${outcomes.succeeded} succeeded, ${outcomes.failed} failed with: ${[...outcomes.messages].join(' | ')}`,
    );
  }, 900_000);
});
