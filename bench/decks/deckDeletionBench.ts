import { copyFileSync, cpSync, existsSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { parseArgs } from 'node:util';
import { startTestHost, type RunningTestHost } from '../../tests/support/test-host.mjs';
import { closeDatabase, getDatabase } from '../../ui/data/database';
import { removeImageFile } from '../../ui/data/imageFiles';
import { deleteDeck } from '../../ui/decks/data/decks';

const TARGET_MS = 1000;
const DECK_SIZE = 1032;

interface Globals {
  window?: EventTarget;
  document?: { documentElement: { lang: string } };
}

// The page's same-origin requests go to the host's address; window events and the language are the two
// browser facts the data code reads.
function routePageTo(host: RunningTestHost): () => void {
  const originalFetch = globalThis.fetch;
  const globals = globalThis as Globals;
  globalThis.fetch = (input, init) => originalFetch(typeof input === 'string' ? new URL(input, host.url) : input, init);
  globals.window = new EventTarget();
  globals.document = { documentElement: { lang: 'en' } };
  return () => {
    globalThis.fetch = originalFetch;
  };
}

// The deletion as the page ran it before: one statement that cascades, the row triggers doing the rest, then
// the files one after another, each finding the data folder again.
async function deleteDeckAsBefore(deckId: string): Promise<void> {
  const database = await getDatabase();
  const paths = await database.transaction(async (statements) => {
    const [deck] = await statements.select<{ subject_area_id: string | null }>('SELECT subject_area_id FROM decks WHERE id = $1', [
      deckId,
    ]);
    const images = await statements.select<{ relative_path: string }>(
      'SELECT relative_path FROM card_media WHERE card_id IN (SELECT id FROM cards WHERE deck_id = $1) ' +
        'UNION SELECT relative_path FROM note_media WHERE note_id IN (SELECT id FROM card_notes WHERE deck_id = $1)',
      [deckId],
    );
    await statements.execute('DELETE FROM decks WHERE id = $1', [deckId]);
    if (deck?.subject_area_id) {
      await statements.execute(
        'DELETE FROM subject_areas WHERE id = $1 AND NOT EXISTS (SELECT 1 FROM decks WHERE subject_area_id = $1)',
        [deck.subject_area_id],
      );
    }
    return images.map((row) => row.relative_path);
  });
  for (const path of paths) await removeImageFile(path);
}

async function timedDeletion(collection: string, remove: (deckId: string) => Promise<void>) {
  const host = await startTestHost();
  mkdirSync(host.appConfig, { recursive: true });
  copyFileSync(collection, join(host.appConfig, 'tavori-learn.db'));
  // The images the collection's generator wrote beside it.
  const media = join(dirname(collection), 'media');
  if (existsSync(media)) cpSync(media, join(host.appData, 'media'), { recursive: true });
  const unroute = routePageTo(host);
  try {
    const database = await getDatabase();
    const [deck] = await database.select<{ id: string; cards: number; reviews: number }>(
      'SELECT d.id, COUNT(*) AS cards, (SELECT COUNT(*) FROM reviews WHERE card_id IN (SELECT id FROM cards WHERE deck_id = d.id)) AS reviews ' +
        'FROM decks AS d JOIN cards AS c ON c.deck_id = d.id GROUP BY d.id ORDER BY abs(COUNT(*) - $1) LIMIT 1',
      [DECK_SIZE],
    );
    const routed = globalThis.fetch;
    const requests: { name: string; ms: number }[] = [];
    globalThis.fetch = async (input, init) => {
      const began = performance.now();
      try {
        return await routed(input, init);
      } finally {
        requests.push({ name: `${String(input)} ${String(init?.body ?? '').slice(0, 80)}`, ms: performance.now() - began });
      }
    };
    const started = performance.now();
    await remove(deck.id);
    const elapsed = performance.now() - started;
    globalThis.fetch = routed;
    if (process.env.TZ_BENCH_REQUESTS) {
      console.log(`${requests.length} requests; slowest:`);
      for (const r of [...requests].sort((a, b) => b.ms - a.ms).slice(0, 8)) console.log(`  ${r.ms.toFixed(0)} ms ${r.name}`);
    }
    return { elapsed, cards: deck.cards, reviews: deck.reviews };
  } finally {
    await closeDatabase();
    unroute();
    await host.stop();
  }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

export async function runDeckDeletionBench(argv: string[]): Promise<boolean> {
  const { positionals, values } = parseArgs({ args: argv, allowPositionals: true, options: { runs: { type: 'string', default: '3' } } });
  const [collection] = positionals;
  if (collection === undefined) throw new Error('usage: node bench/decks/run.mjs <collection.db> [--runs 3]');
  const runs = Number(values.runs);
  const before: number[] = [];
  const now: number[] = [];
  let size = '';
  for (let run = 0; run < runs; run += 1) {
    const baseline = await timedDeletion(collection, deleteDeckAsBefore);
    const current = await timedDeletion(collection, deleteDeck);
    before.push(baseline.elapsed);
    now.push(current.elapsed);
    size = `${current.cards} cards, ${current.reviews} reviews`;
    console.log(`run ${run + 1}: before ${baseline.elapsed.toFixed(0)} ms, now ${current.elapsed.toFixed(0)} ms`);
  }
  const baselineMs = median(before);
  const currentMs = median(now);
  const pass = currentMs <= TARGET_MS;
  console.log(
    `deleting a deck of ${size}: ${currentMs.toFixed(0)} ms (median of ${runs}), before ${baselineMs.toFixed(0)} ms, ` +
      `${(currentMs / baselineMs).toFixed(2)}x the deletion as before; target <= ${TARGET_MS} ms: ${pass ? 'pass' : 'miss'}`,
  );
  return pass;
}
