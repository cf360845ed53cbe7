// Runs page data code in Node against the real test host: the host is started with its own temporary
// user folders, and the page's same-origin requests are sent to its address.
import { existsSync, readdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll } from 'vitest';
import { findTestHost, startTestHost as startHost } from '../../../tests/support/test-host.mjs';
import { closeDatabase } from '../database';

export interface TestHost {
  baseUrl: string;
  home: string;
  configDir: string;
  localDataDir: string;
  cacheDir: string;
  stop(): Promise<void>;
}

export { findTestHost };

// The shared launcher's host under the names the page's data tests use.
export async function startTestHost(executable: string): Promise<TestHost> {
  const host = await startHost(executable);
  return {
    baseUrl: host.url,
    home: host.folders.home,
    configDir: host.appConfig,
    localDataDir: host.appData,
    cacheDir: host.appCache,
    stop: () => host.stop(),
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
