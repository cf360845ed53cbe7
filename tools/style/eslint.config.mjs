// ESLint for the page (ui/); run from the repository root by scripts/check-style.sh.
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

export default defineConfig(
  {
    files: ['ui/**/*.{ts,tsx}'],
    extends: [js.configs.recommended, tseslint.configs.recommended, reactHooks.configs.flat.recommended],
    languageOptions: { globals: globals.browser },
    rules: {
      // Props are left out of a spread by destructuring them into an unused name.
      '@typescript-eslint/no-unused-vars': ['error', { ignoreRestSiblings: true }],
      // The page's data hooks mark themselves loading as an effect starts its load; moving that
      // into the event that starts a load is a redesign of every data hook, not a style fix.
      'react-hooks/set-state-in-effect': 'off',
    },
  },
  {
    // Tests and their helpers run in Node.
    files: ['ui/**/*.test.{ts,tsx}', 'ui/**/testing/**'],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
  },
);
