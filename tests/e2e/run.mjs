// Runs every browser journey (tests/e2e/*.test.mjs) with Node's test runner, one file at a time so
// timing-sensitive journeys never compete for the processor.
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { testHostPath } from './harness.mjs';

const folder = import.meta.dirname;
if (!existsSync(testHostPath)) {
  console.error(`the test host is missing at ${testHostPath}: build first`);
  process.exit(1);
}
const files = readdirSync(folder)
  .filter((name) => name.endsWith('.test.mjs'))
  .sort()
  .map((name) => join(folder, name));
if (files.length === 0) {
  console.error('no browser journeys found');
  process.exit(1);
}
const result = spawnSync(process.execPath, ['--test', '--test-concurrency=1', ...files], { stdio: 'inherit' });
process.exit(result.status ?? 1);
