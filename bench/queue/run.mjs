// Usage: node bench/queue/run.mjs   (from the repository root; needs only the installed dev dependencies)
// Vite's module runner compiles the TypeScript on the fly; no project configuration or plugins are loaded.
import { fileURLToPath } from 'node:url';
import { runnerImport } from 'vite';

const benchModule = fileURLToPath(new URL('./queueBench.ts', import.meta.url));
const { module } = await runnerImport(benchModule, { configFile: false, logLevel: 'warn' });
const withinTarget = module.runQueueBench();
process.exitCode = withinTarget ? 0 : 1;
