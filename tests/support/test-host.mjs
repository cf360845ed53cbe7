// The real test host as a child process over its own temporary user folders. The browser journeys,
// the page's data tests in Node and the page benchmarks all start it here.
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

const APP_IDENTIFIER = 'app.tavori.zirer';
const repository = resolve(import.meta.dirname, '../..');

// The test host named by TZ_TESTHOST, else the one of the default build.
export const testHostPath = process.env.TZ_TESTHOST ?? join(repository, 'build/tavori-zirer-testhost');

// A missing host fails the tests that need it rather than letting them pass unrun.
export function findTestHost() {
  try {
    accessSync(testHostPath, constants.X_OK);
  } catch {
    throw new Error(`the test host is missing at ${testHostPath}: build it first`);
  }
  return testHostPath;
}

// Resolves with the first line the host prints, its address, once it is ready.
function firstLine(child) {
  return new Promise((resolveLine, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once('line', (line) => resolveLine(line.trim()));
    child.once('exit', (code) => reject(new Error(`test host ended with ${code} before printing its URL`)));
  });
}

// Starts the host with empty user folders under one temporary root; `stop()` ends it and removes them.
// `options.env` adds variables to the host's environment. With `options.root` it starts on the folders of an earlier host instead (after `kill()`, like a user
// starting the program again after it died).
export async function startTestHost(executable = findTestHost(), options = {}) {
  const root = options.root ?? mkdtempSync(join(tmpdir(), 'tavori-host-'));
  const folders = {
    root,
    home: join(root, 'home'),
    config: join(root, 'config'),
    data: join(root, 'data'),
    cache: join(root, 'cache'),
    state: join(root, 'state'),
  };
  for (const folder of Object.values(folders)) mkdirSync(folder, { recursive: true });
  const child = spawn(executable, [], {
    env: {
      ...process.env,
      ...options.env,
      HOME: folders.home,
      XDG_CONFIG_HOME: folders.config,
      XDG_DATA_HOME: folders.data,
      XDG_CACHE_HOME: folders.cache,
      XDG_STATE_HOME: folders.state,
    },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const ended = new Promise((done) => child.once('exit', done));
  const url = await firstLine(child);
  return {
    url,
    folders,
    appConfig: join(folders.config, APP_IDENTIFIER),
    appData: join(folders.data, APP_IDENTIFIER),
    appCache: join(folders.cache, APP_IDENTIFIER),
    // SIGKILL; the folders stay for the next start.
    async kill() {
      child.kill('SIGKILL');
      await ended;
    },
    // The host ends when its standard input closes.
    async stop() {
      child.stdin.end();
      await ended;
      rmSync(root, { recursive: true, force: true });
    },
  };
}
