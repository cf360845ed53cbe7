// Usage: node bench/import/hops.mjs [requests]   (from the repository root, after the native build)
// Where a page request's time goes, in one run: the native note command, the same command sent to
// the test host over HTTP from Node (no browser), a bare page request to the test host from
// Chromium, and the same request from the same Chromium to a bare Node server that answers at
// once. Each sequentially and with four in flight, in milliseconds per request.
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { connect } from 'node:net';
import { join, resolve } from 'node:path';
import { launchBrowser, openPage, sql, startHost } from '../../tests/e2e/harness.mjs';

const requests = Number(process.argv[2] ?? 400);
const repository = resolve(import.meta.dirname, '../..');
const IN_FLIGHT = 4;
const JOIN = `/__ipc/${encodeURIComponent('plugin:path|join')}`;
const JOIN_BODY = JSON.stringify({ paths: ['a', 'b'] });

function nativeCommandMilliseconds() {
  const output = execFileSync(join(repository, 'build/bench/bench-note-commands'), { encoding: 'utf8' });
  const line = output.split('\n').find((text) => text.startsWith('create_single_card_note'));
  return Number(line.trim().split(/\s+/)[1]) / 1000;
}

// One keep-alive HTTP/1.1 connection that sends the next request after the answer. Node's own
// agent drops a connection whose server announces a keep-alive time-out of one second.
async function openConnection(url) {
  const { hostname, port } = new URL(url);
  const socket = connect(Number(port), hostname);
  socket.setNoDelay(true);
  await new Promise((done, fail) => socket.once('connect', done).once('error', fail));
  let buffered = Buffer.alloc(0);
  let waiting = null;
  socket.on('data', (chunk) => {
    buffered = Buffer.concat([buffered, chunk]);
    const end = buffered.indexOf('\r\n\r\n');
    if (end < 0 || waiting === null) return;
    const head = buffered.subarray(0, end).toString();
    const length = Number(/content-length: *(\d+)/i.exec(head)?.[1] ?? 0);
    if (buffered.length < end + 4 + length) return;
    const body = buffered.subarray(end + 4, end + 4 + length).toString();
    buffered = buffered.subarray(end + 4 + length);
    const answer = waiting;
    waiting = null;
    answer({ ok: head.startsWith('HTTP/1.1 200'), body });
  });
  return {
    post(path, body) {
      const answered = new Promise((done) => (waiting = done));
      socket.write(`POST ${path} HTTP/1.1\r\nHost: ${hostname}\r\nContent-Type: application/json\r\n` +
        `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`);
      return answered;
    },
    close: () => socket.destroy(),
  };
}

// Milliseconds per request for `count` requests over `connections` connections.
async function fromNode(url, connections, count, request) {
  const open = await Promise.all(Array.from({ length: connections }, () => openConnection(url)));
  let left = count;
  const started = performance.now();
  await Promise.all(open.map(async (connection) => {
    while (left-- > 0) {
      const answer = await connection.post(...request());
      if (!answer.ok) throw new Error(`the host refused a request: ${answer.body}`);
    }
  }));
  const elapsed = performance.now() - started;
  for (const connection of open) connection.close();
  return elapsed / count;
}

function fromPage(page, path, count) {
  return page.evaluate(async ({ path, count, inFlight, body }) => {
    const one = async () => (await fetch(path, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body })).text();
    const perRequest = async (lanes) => {
      const started = performance.now();
      await Promise.all(Array.from({ length: lanes }, async () => {
        for (let i = 0; i < count / lanes; i += 1) await one();
      }));
      return (performance.now() - started) / count;
    };
    await perRequest(1);
    return [await perRequest(1), await perRequest(inFlight)];
  }, { path, count, inFlight: IN_FLIGHT, body: JOIN_BODY });
}

async function bareServer() {
  const page = '<!doctype html><title>bare</title>';
  const server = createServer((request, response) => {
    request.resume();
    request.on('end', () => {
      response.setHeader('Content-Type', request.method === 'GET' ? 'text/html' : 'application/json');
      response.end(request.method === 'GET' ? page : '"a/b"');
    });
  });
  server.keepAliveTimeout = 60_000;
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

const row = (label, [sequential, overlapping]) =>
  console.log(`${label.padEnd(44)} ${sequential.toFixed(2).padStart(6)} ${overlapping.toFixed(2).padStart(10)}`);

const native = nativeCommandMilliseconds();
const host = await startHost();
const bare = await bareServer();
const browser = await launchBrowser();
try {
  const { page, context } = await openPage(browser, host, { locale: 'en-US' });
  await page.getByRole('button', { name: 'Import data' }).waitFor();
  await sql(page, "INSERT INTO decks (id, name, created_at) VALUES ('deck', 'Deck', '2026-01-01T00:00:00.000Z')");
  const databasePath = join(host.appConfig, 'tavori-learn.db');
  let next = 0;
  const noteCommand = () => {
    next += 1;
    const text = `Frage ${next}?`;
    return ['/__ipc/create_single_card_note', JSON.stringify({
      databasePath, cardId: `card-${next}`, noteId: `note-${next}`, deckId: 'deck', cardType: 'basic',
      templateKey: 'basic', contentJson: JSON.stringify({ front: text, back: 'Antwort' }), front: text,
      back: 'Antwort', createdAt: new Date().toISOString(),
    })];
  };
  console.log(`ms per request (${requests} requests)`.padEnd(44), 'one at a time', `${IN_FLIGHT} in flight`);
  console.log(`${'native create_single_card_note'.padEnd(44)} ${native.toFixed(2).padStart(6)}`);
  const fromNodeBoth = async (request) => [
    await fromNode(host.url, 1, requests, request),
    await fromNode(host.url, IN_FLIGHT, requests, request),
  ];
  row('test host, note command from Node', await fromNodeBoth(noteCommand));
  row('test host, plugin:path|join from Node', await fromNodeBoth(() => [JOIN, JOIN_BODY]));
  row('test host, plugin:path|join from the page', await fromPage(page, JOIN, requests));
  await context.close();
  const barePage = await browser.newPage();
  await barePage.goto(bare.url);
  row('bare Node server, same request from Chromium', await fromPage(barePage, '/answer', requests));
} finally {
  await browser.close();
  bare.close();
  await host.stop();
}
