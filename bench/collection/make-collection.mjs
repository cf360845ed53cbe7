#!/usr/bin/env node
// Writes a benchmark collection into a new SQLite file with the fresh-install schema, through Debian's
// sqlite3 shell: decks, notes of one to three cards, cards with FSRS states spread around now, and a
// review history that ends now, covers every time of day (also the minutes around midnight) and has
// a few gaps, so streaks and local days are realistic. The same arguments give the same rows,
// except that all times are relative to --now.
//
//   node bench/collection/make-collection.mjs <file.db> [--cards 50000] [--reviews 1000000]
//        [--decks 40] [--due-share 0.1] [--now 2026-12-16T12:00:00.000Z]
//
// --due-share is the share of cards due at --now (1 makes every card due). The file must not exist.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { readGeneratorArguments, startedDirectly } from './commandLine.mjs';

const repository = resolve(import.meta.dirname, '../..');

export const HEAVY_COLLECTION = { cards: 50_000, reviews: 1_000_000, decks: 40, dueShare: 0.1 };

function sqlText(value) {
  return `'${String(value).replaceAll("'", "''")}'`;
}

// Numbers from 0 to count - 1 as a recursive row source.
function numbers(name, count) {
  return `${name}(i) AS (SELECT 0 WHERE ${count} > 0 UNION ALL SELECT i + 1 FROM ${name} WHERE i + 1 < ${count})`;
}

function fillStatements({ cards, reviews, decks, dueShare, now }) {
  const nowSeconds = Math.floor(Date.parse(now) / 1000);
  const notes = Math.ceil(cards / 2);
  // Reviews are spaced evenly back from now; about one day in 97 has none, which breaks the streaks.
  const spacing = Math.max(1, Math.floor((3 * 365 * 86_400) / Math.max(1, reviews)));
  const instant = (seconds) =>
    `strftime('%Y-%m-%dT%H:%M:%S', (${seconds}), 'unixepoch') || '.' || printf('%03d', (${seconds}) % 1000) || 'Z'`;
  const dueCount = Math.round(cards * dueShare);
  return [
    'PRAGMA journal_mode = WAL;',
    'PRAGMA synchronous = OFF;',
    'BEGIN;',
    `WITH RECURSIVE ${numbers('n', decks)} INSERT INTO decks (id, name, description, created_at, sort_order) ` +
      `SELECT printf('deck-%04d', i), printf('Deck %d', i + 1), 'Generated deck', ${instant(`${nowSeconds} - 4 * 365 * 86400 + i`)}, i FROM n;`,
    // Note i holds the cards 2i and 2i + 1 (the last note may hold one); every third note is a reverse pair.
    `WITH RECURSIVE ${numbers('n', notes)} INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) ` +
      `SELECT printf('note-%08d', i), printf('deck-%04d', i % ${decks}), CASE i % 3 WHEN 0 THEN 'reverse' WHEN 1 THEN 'cloze' ELSE 'basic' END, ` +
      `CASE i % 3 WHEN 1 THEN '{"text":"Die {{c1::Mitochondrien}} sind die {{c2::Kraftwerke}} der Zelle ' || i || '.","extra":"Kapitel ' || (i % 40) || '"}' ` +
      `ELSE '{"front":"Frage ' || i || ': Was beschreibt der Begriff Homoeostase in der Physiologie?","back":"Die Aufrechterhaltung eines stabilen inneren Milieus ' || i || '."}' END, ` +
      `${instant(`${nowSeconds} - 4 * 365 * 86400 + 3600 + i`)}, ${instant(`${nowSeconds} - 4 * 365 * 86400 + 3600 + i`)} FROM n;`,
    // Card k's due moment: the first dueCount cards (in a scattered order) are due, the others lie up to 60 days ahead.
    `WITH RECURSIVE ${numbers('n', cards)}, placed AS (SELECT i, (i * 7919) % ${cards} AS rank FROM n), ` +
      `timed AS (SELECT i, rank, CASE WHEN rank < ${dueCount} THEN ${nowSeconds} - 60 - (rank * 613) % (20 * 86400) ` +
      `ELSE ${nowSeconds} + 60 + (rank * 977) % (60 * 86400) END AS due FROM placed) ` +
      'INSERT INTO cards (id, deck_id, front, back, created_at, fsrs_state, next_review_at, last_review_at, note_id, template_key) ' +
      `SELECT printf('card-%08d', i), printf('deck-%04d', (i / 2) % ${decks}), 'Frage ' || (i / 2) || ': Was beschreibt der Begriff Homoeostase?', ` +
      `'Die Aufrechterhaltung eines stabilen inneren Milieus.', ${instant(`${nowSeconds} - 4 * 365 * 86400 + 7200 + i / 2`)}, ` +
      `json_object('due', ${instant('due')}, 'stability', round(0.5 + (rank * 31) % 4000 / 40.0, 6), 'difficulty', round(1 + (rank * 17) % 900 / 100.0, 4), ` +
      `'elapsed_days', rank % 30, 'scheduled_days', 1 + rank % 40, 'learning_steps', 0, 'reps', 1 + rank % 30, 'lapses', rank % 4, ` +
      `'state', CASE WHEN rank % 11 = 0 THEN 3 ELSE 2 END, 'last_review', ${instant(`due - (1 + rank % 40) * 86400`)}), ` +
      `${instant('due')}, ${instant(`due - (1 + rank % 40) * 86400`)}, printf('note-%08d', i / 2), ` +
      `CASE (i / 2) % 3 WHEN 0 THEN CASE i % 2 WHEN 0 THEN 'forward' ELSE 'reverse' END WHEN 1 THEN 'c' || (1 + i % 2) ELSE 'basic' END FROM timed;`,
    // Review j happens j spacings before now (newest first), with a jitter of up to 40 minutes; rating 1 in 2 of 10.
    `WITH RECURSIVE ${numbers('n', Math.ceil(reviews * 1.02) + 10)}, timed AS (SELECT i, ${nowSeconds} - 2400 - i * ${spacing} + (i * 7127) % 2400 AS at FROM n) ` +
      'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
      `SELECT printf('review-%09d', i), printf('card-%08d', (i * 7 + i / ${cards}) % ${cards}), ` +
      'CASE i % 10 WHEN 0 THEN 1 WHEN 5 THEN 1 WHEN 3 THEN 2 WHEN 9 THEN 4 ELSE 3 END, ' +
      `${instant('at')}, ${instant('at + 86400 * (1 + i % 20)')}, 2, 2, ` +
      `json_object('rating', 1 + i % 4, 'state', 2, 'due', ${instant('at')}, 'stability', 4.5, 'difficulty', 5.1, ` +
      `'elapsed_days', i % 9, 'last_elapsed_days', i % 7, 'scheduled_days', 1 + i % 20, 'learning_steps', 0, 'review', ${instant('at')}) ` +
      // A gap day roughly every 97 days: reviews whose day number is a multiple of 97 are left out.
      `FROM timed WHERE (at / 86400) % 97 <> 0 OR at > ${nowSeconds} - 2 * 86400 LIMIT ${reviews};`,
    `UPDATE app_settings SET onboarding_completed = 1, language = 'en' WHERE id = 1;`,
    'COMMIT;',
  ];
}

export function makeCollection(file, options = {}) {
  const size = { ...HEAVY_COLLECTION, now: new Date().toISOString(), ...options };
  if (existsSync(file)) throw new Error(`${file} exists already`);
  const schema = readFileSync(resolve(repository, 'ui/data/schema.sql'), 'utf8');
  const script = [schema, ...fillStatements(size)].join('\n');
  const result = spawnSync('sqlite3', ['-bail', file], { input: script, encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
  if (result.status !== 0) throw new Error(`sqlite3 failed: ${result.stderr || result.error}`);
  return file;
}

if (startedDirectly(import.meta.filename)) {
  const { file, options } = readGeneratorArguments(
    'make-collection.mjs <file.db> [--cards N] [--reviews N] [--decks N] [--due-share X] [--now ISO]',
    { numbers: { cards: 'cards', reviews: 'reviews', decks: 'decks', 'due-share': 'dueShare' } },
  );
  const started = performance.now();
  makeCollection(file, options);
  console.log(`${file} written in ${((performance.now() - started) / 1000).toFixed(1)} s`);
}
