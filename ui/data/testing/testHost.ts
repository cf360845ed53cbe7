// Runs page data code in Node against the real test host: the host is started with its own temporary
// home, and the page's same-origin requests are sent to its address.
import { spawn, type ChildProcess } from 'node:child_process';
import { accessSync, constants, existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll } from 'vitest';
import { closeDatabase } from '../database';

const APP_IDENTIFIER = 'app.tavori.zirer';
const REPOSITORY_ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '../../..');

export interface TestHost {
  baseUrl: string;
  home: string;
  configDir: string;
  localDataDir: string;
  cacheDir: string;
  stop(): Promise<void>;
}

function isExecutable(file: string): boolean {
  try {
    accessSync(file, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

// The test host named by TZ_TESTHOST, else the one of the default build; the browser journeys use the same.
// A missing host fails the tests that need it rather than letting them pass unrun.
export function findTestHost(): string {
  const executable = process.env.TZ_TESTHOST ?? join(REPOSITORY_ROOT, 'build/tavori-zirer-testhost');
  if (!isExecutable(executable)) throw new Error(`the test host is missing at ${executable}: build it first`);
  return executable;
}

function readFirstLine(child: ChildProcess): Promise<string> {
  return new Promise((resolveLine, reject) => {
    const lines = createInterface({ input: child.stdout! });
    lines.once('line', (line) => {
      lines.close();
      resolveLine(line.trim());
    });
    child.once('exit', (code) => reject(new Error(`test host ended before it was ready (exit ${code})`)));
  });
}

export async function startTestHost(executable: string): Promise<TestHost> {
  const home = mkdtempSync(join(tmpdir(), 'tavori-host-'));
  const folders = { XDG_CONFIG_HOME: 'config', XDG_DATA_HOME: 'data', XDG_CACHE_HOME: 'cache', XDG_STATE_HOME: 'state' };
  const env: NodeJS.ProcessEnv = { ...process.env, HOME: home };
  for (const [variable, folder] of Object.entries(folders)) {
    env[variable] = join(home, folder);
    mkdirSync(env[variable]!);
  }
  const child = spawn(executable, [], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const baseUrl = await readFirstLine(child);
  const ended = new Promise<void>((resolveEnd) => child.once('exit', () => resolveEnd()));
  return {
    baseUrl,
    home,
    configDir: join(home, 'config', APP_IDENTIFIER),
    localDataDir: join(home, 'data', APP_IDENTIFIER),
    cacheDir: join(home, 'cache', APP_IDENTIFIER),
    async stop() {
      child.stdin!.end();
      await ended;
      rmSync(home, { recursive: true, force: true });
    },
  };
}

interface PageGlobals {
  window?: EventTarget;
  document?: { documentElement: { lang: string } };
}

// The page's requests are relative to its origin; in Node they go to the host's address instead.
// Window events and the document language are the two browser facts the data code relies on.
export function routePageTo(host: TestHost, language = 'en'): () => void {
  const originalFetch = globalThis.fetch;
  const globals = globalThis as PageGlobals;
  const previous = { window: globals.window, document: globals.document };
  globalThis.fetch = (input, init) => originalFetch(typeof input === 'string' ? new URL(input, host.baseUrl) : input, init);
  globals.window = new EventTarget();
  globals.document = { documentElement: { lang: language } };
  return () => {
    globalThis.fetch = originalFetch;
    globals.window = previous.window;
    globals.document = previous.document;
  };
}

// Gives each test a fresh database and empty image folders on the same host.
export function clearPageData(host: TestHost): void {
  for (const folder of [host.configDir, host.localDataDir]) {
    if (!existsSync(folder)) continue;
    for (const entry of readdirSync(folder)) {
      if (entry.startsWith('tavori-learn.db') || entry === 'media' || entry === 'deck-covers') {
        rmSync(join(folder, entry), { recursive: true, force: true });
      }
    }
  }
}

// Closes the page's shared connection first, so the next test opens a new database file.
export async function resetPageData(host: TestHost): Promise<void> {
  await closeDatabase().catch(() => undefined);
  clearPageData(host);
}

export interface TestHostLifecycleOptions {
  // Set for this process before the host starts, so the page and the host (which inherits it) agree
  // on local days; put back after the host stops.
  timeZone?: string;
}

/**
 * Registers the hooks of the enclosing describe block: one host for all its tests with the page routed to
 * it, and the shared connection closed before the host stops. The accessor works once the tests run.
 */
export function useTestHostLifecycle(executable: string, options: TestHostLifecycleOptions = {}): () => TestHost {
  let host: TestHost | undefined;
  let restore = () => {};
  const originalTimeZone = process.env.TZ;

  beforeAll(async () => {
    if (options.timeZone !== undefined) process.env.TZ = options.timeZone;
    host = await startTestHost(executable);
    restore = routePageTo(host);
  });

  afterAll(async () => {
    await closeDatabase().catch(() => undefined);
    restore();
    await host?.stop();
    if (options.timeZone === undefined) return;
    if (originalTimeZone === undefined) delete process.env.TZ;
    else process.env.TZ = originalTimeZone;
  });

  return () => {
    if (host === undefined) throw new Error('the test host is not running yet');
    return host;
  };
}
