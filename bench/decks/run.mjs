// Usage: node bench/decks/run.mjs <collection.db> [--runs 3]   (from the repository root, after the build)
// Deletes the deck nearest to 1,032 cards of a collection made by bench/collection/make-mixed-collection.mjs
// through the page's own data code against the real test host, once as the page did before (one cascading
// statement with the row triggers) and once as it does now, each on a fresh copy of the file.
// Vite's module runner compiles the TypeScript on the fly; no project configuration or plugins are loaded.
import { fileURLToPath } from 'node:url';
import { runnerImport } from 'vite';

const benchModule = fileURLToPath(new URL('./deckDeletionBench.ts', import.meta.url));
const { module } = await runnerImport(benchModule, { configFile: false, logLevel: 'warn' });
const withinTarget = await module.runDeckDeletionBench(process.argv.slice(2));
process.exitCode = withinTarget ? 0 : 1;
