import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { get as httpGet } from 'node:http';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { brotliDecompressSync } from 'node:zlib';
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
  assert.match(result.refused, /nur eine SQL-Anweisung/);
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

// The raw answer, as the server sent it on the wire.
function rawGet(url, acceptEncoding) {
  return new Promise((resolve, reject) => {
    const request = httpGet(url, { headers: { 'Accept-Encoding': acceptEncoding } }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ headers: response.headers, body: Buffer.concat(chunks) }));
      response.on('error', reject);
    });
    request.on('error', reject);
  });
}

test('page files go out as the build compressed them to a client taking brotli, and plain to any other', async () => {
  const index = await rawGet(`${host.url}/`, 'identity');
  const scripts = [...index.body.toString('utf8').matchAll(/(?:src|href)="(\/[^"]+)"/g)].map((match) => match[1]);
  assert.ok(scripts.length > 0);
  for (const path of ['/', ...scripts]) {
    const plain = await rawGet(`${host.url}${path}`, 'identity');
    assert.equal(plain.headers['content-encoding'], undefined, path);
    for (const accepted of ['br', 'gzip, deflate, br, zstd', 'br;q=1.0, gzip;q=0.5']) {
      const compressed = await rawGet(`${host.url}${path}`, accepted);
      assert.equal(compressed.headers['content-encoding'], 'br', `${path} ${accepted}`);
      assert.equal(compressed.headers['content-type'], plain.headers['content-type'], path);
      assert.deepEqual(brotliDecompressSync(compressed.body), plain.body, path);
    }
    for (const refused of ['gzip', 'br;q=0, gzip']) {
      const other = await rawGet(`${host.url}${path}`, refused);
      assert.equal(other.headers['content-encoding'], undefined, `${path} ${refused}`);
      assert.deepEqual(other.body, plain.body, path);
    }
  }
});
