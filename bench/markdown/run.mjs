// Usage: node bench/markdown/run.mjs   (from the repository root; needs only the installed dev dependencies)
// Vite's module runner compiles the TypeScript on the fly; no project configuration is loaded, and style
// sheets are left out (nothing is drawn on a screen here).
import { fileURLToPath } from 'node:url';
import { runnerImport } from 'vite';

const benchModule = fileURLToPath(new URL('./markdownBench.ts', import.meta.url));
const withoutStyleSheets = {
  name: 'without-style-sheets',
  enforce: 'pre',
  resolveId: (id) => (id.endsWith('.css') ? '\0style-sheet' : null),
  load: (id) => (id === '\0style-sheet' ? 'export default "";' : null),
};
const { module } = await runnerImport(benchModule, { configFile: false, logLevel: 'warn', plugins: [withoutStyleSheets] });
const withinTarget = module.runMarkdownBench();
process.exitCode = withinTarget ? 0 : 1;
