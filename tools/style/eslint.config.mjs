// ESLint for the page (ui/); run from the repository root by scripts/check-style.sh.
import { readdirSync } from 'node:fs';
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import { createNodeResolver, importX } from 'eslint-plugin-import-x';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// The page's folders from the bottom up: shared code, then the features, then the app frame, and on top
// the tests that compare several features. A folder imports only folders below it, so shared code never
// reaches a feature, a feature never reaches the frame, and two folders never import each other.
const PAGE_LAYERS = [
  'platform',
  'i18n',
  'data',
  'lib',
  'components',
  'notes',
  'study',
  'editors',
  'portability',
  'statistics',
  'decks',
  'overview',
  'settings',
  'shell',
  'testing',
];

// A new folder gets its place in the list before it is checked at all.
const unplacedFolders = readdirSync(new URL('../../ui', import.meta.url), { withFileTypes: true })
  .filter((entry) => entry.isDirectory() && !PAGE_LAYERS.includes(entry.name))
  .map((entry) => `ui/${entry.name}`);
if (unplacedFolders.length > 0) throw new Error(`give ${unplacedFolders.join(', ')} a place in PAGE_LAYERS`);

const layerZones = PAGE_LAYERS.slice(0, -1).map((folder, index) => ({
  target: `./ui/${folder}`,
  from: PAGE_LAYERS.slice(index + 1).map((above) => `./ui/${above}`),
  message: `ui/${folder} imports only the folders below it in the page's layers; move what both need further down.`,
}));

export default defineConfig(
  {
    files: ['ui/**/*.{ts,tsx}'],
    extends: [js.configs.recommended, tseslint.configs.recommended, reactHooks.configs.flat.recommended],
    languageOptions: { globals: globals.browser },
    rules: {
      // Props are left out of a spread by destructuring them into an unused name.
      '@typescript-eslint/no-unused-vars': ['error', { ignoreRestSiblings: true }],
      // An effect that sets state renders twice and shows a frame of stale state in between; state
      // follows from props while rendering, and loads go through TanStack Query.
      'react-hooks/set-state-in-effect': 'error',
    },
  },
  {
    files: ['ui/**/*.{ts,tsx}'],
    plugins: { 'import-x': importX },
    settings: { 'import-x/resolver-next': [createNodeResolver({ extensions: ['.ts', '.tsx', '.js'] })] },
    rules: {
      'import-x/no-restricted-paths': ['error', { basePath: new URL('../..', import.meta.url).pathname, zones: layerZones }],
    },
  },
  {
    // Tests and their helpers run in Node.
    files: ['ui/**/*.test.{ts,tsx}', 'ui/**/testing/**'],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
  },
);
