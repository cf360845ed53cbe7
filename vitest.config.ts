import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['ui/**/*.test.ts', 'ui/**/*.test.tsx'],
    environment: 'node',
  },
});
