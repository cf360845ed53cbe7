import { configDefaults, defineConfig } from 'vitest/config';

// Tests that talk to the real test host start a host process per file and wait on its answers; on a
// busy machine those answers come late, so they get a limit far above their need and few workers.
const hostTests = 'ui/**/*.host.test.ts';
const hostTestLimitMs = 120_000;
// The unit tests need well under a second each on a quiet machine; Vitest's own 5 s would fail the
// slower ones on a machine ten times slower.
const unitTestLimitMs = 60_000;

export default defineConfig({
  test: {
    environment: 'node',
    projects: [
      {
        extends: true,
        test: {
          name: 'unit',
          include: ['ui/**/*.test.ts', 'ui/**/*.test.tsx'],
          exclude: [...configDefaults.exclude, hostTests],
          testTimeout: unitTestLimitMs,
          hookTimeout: unitTestLimitMs,
        },
      },
      {
        extends: true,
        test: {
          name: 'host',
          include: [hostTests],
          testTimeout: hostTestLimitMs,
          hookTimeout: hostTestLimitMs,
          maxWorkers: 2,
          // A project's own worker count needs a group of its own; it runs after the unit tests.
          sequence: { groupOrder: 1 },
        },
      },
    ],
  },
});
