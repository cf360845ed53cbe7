import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { addPlatformToPage, launchBrowser, openPage, startHost } from './harness.mjs';

let host;
let browser;

before(async () => {
  host = await startHost();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await host?.stop();
});

test('the page reaches the SQL service through its platform layer and gets typed rows back', async () => {
  const { page, context } = await openPage(browser, host);
  await addPlatformToPage(page);
  const result = await page.evaluate(async () => {
    const { Database } = window.TavoriPlatform;
    const db = await Database.load('sqlite:round-trip.db');
    await db.execute('CREATE TABLE IF NOT EXISTS items (id TEXT PRIMARY KEY, n INTEGER, r REAL, note TEXT)');
    const insert = await db.execute('INSERT INTO items (id, n, r, note) VALUES ($1, $2, $3, $4)', ['a', 7, 1.5, null]);
    const rows = await db.select('SELECT id, n, r, note FROM items WHERE id = $1', ['a']);
    let refused = '';
    try {
      await db.execute('SELECT 1; SELECT 2');
    } catch (error) {
      refused = error;
    }
    await db.close();
    return { insert, rows, refused };
  });
  assert.deepEqual(result.insert, { rowsAffected: 1, lastInsertId: 1 });
  assert.deepEqual(result.rows, [{ id: 'a', n: 7, r: 1.5, note: null }]);
  assert.equal(typeof result.refused, 'string');
  assert.match(result.refused, /one SQL statement/);
  assert.ok(existsSync(join(host.appConfig, 'round-trip.db')));
  await context.close();
});

test('a request outside the permission set is refused with a readable message', async () => {
  const { page, context } = await openPage(browser, host);
  await addPlatformToPage(page);
  const message = await page.evaluate(() =>
    window.TavoriPlatform.invoke('plugin:opener|open_url', { url: 'https://example.org' }).catch((error) => error),
  );
  assert.match(message, /not allowed/);
  await context.close();
});

test('answers of the host services are sent uncompressed to a client that accepts brotli; assets stay compressed', async () => {
  const headers = { 'Accept-Encoding': 'br, gzip', 'Content-Type': 'application/json' };
  const name = encodeURIComponent('plugin:path|join');
  const segments = Array.from({ length: 400 }, (_, index) => `folder-${index}`);
  const answer = await fetch(`${host.url}/__ipc/${name}`, { method: 'POST', headers, body: JSON.stringify({ paths: segments }) });
  const refused = await fetch(`${host.url}/__ipc/${encodeURIComponent('plugin:path|resolve_directory')}`, {
    method: 'POST',
    headers,
    body: JSON.stringify({ directory: 'x'.repeat(2000) }),
  });
  const asset = await fetch(`${host.url}/`, { headers });
  assert.equal(answer.status, 200);
  assert.equal(answer.headers.get('content-encoding'), null);
  assert.equal(await answer.json(), segments.join('/'));
  assert.equal(refused.status, 400);
  assert.equal(refused.headers.get('content-encoding'), null);
  assert.equal(asset.headers.get('content-encoding'), 'br');
});
