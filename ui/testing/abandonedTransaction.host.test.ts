// A page that goes away inside a transaction (a reload, a web process that died) never ends it. The next
// page, its document asked for and a fresh set of modules as after a reload, runs against the same host: what the gone page committed
// stays, what it left open is gone, and the new page's writes and the note commands go through and last
// beyond a kill of the host.
import { afterAll, describe, expect, it, vi } from 'vitest';
import { findTestHost, routePageTo } from '../data/testing/testHost';
import { startTestHost, type RunningTestHost } from '../../tests/support/test-host.mjs';

const executable = findTestHost();

type DatabaseModule = typeof import('../data/database');
type NoteCommandsModule = typeof import('../notes/service/noteCommands');

// A new page: its document is asked for, and the modules of the page start over, with no connection and
// no transaction of their own.
async function newPage(): Promise<{ database: DatabaseModule; notes: NoteCommandsModule }> {
  const document = await fetch('/');
  expect(document.ok).toBe(true);
  await document.text();
  vi.resetModules();
  return { database: await import('../data/database'), notes: await import('../notes/service/noteCommands') };
}

const INSERT_DECK = "INSERT INTO decks (id, name, created_at) VALUES ($1, $1, '2026-01-01T00:00:00.000Z')";

describe('a page gone inside its transaction', () => {
  let host: RunningTestHost | undefined;
  let unroute = () => {};

  async function start(root?: string): Promise<void> {
    host = await startTestHost(executable, { root });
    unroute();
    unroute = routePageTo({ ...host, baseUrl: host.url, home: '', configDir: '', localDataDir: '', cacheDir: '' });
  }

  afterAll(async () => {
    unroute();
    await host?.stop();
  });

  it('is rolled back before the next page writes, and the next page keeps what it wrote', async () => {
    await start();
    const gone = await newPage();
    const goneDatabase = await gone.database.getDatabase();
    await goneDatabase.execute(INSERT_DECK, ['committed']);
    let wroteInside = () => {};
    const written = new Promise<void>((resolve) => (wroteInside = resolve));
    // The page has its statements inside the transaction answered, then is gone before it ends it.
    void goneDatabase.transaction(async (statements) => {
      await statements.execute(INSERT_DECK, ['left open']);
      await statements.execute("UPDATE decks SET name = 'renamed' WHERE id = 'committed'");
      wroteInside();
      await new Promise(() => {});
    });
    await written;

    const next = await newPage();
    const database = await next.database.getDatabase();
    await database.execute(INSERT_DECK, ['after reload']);
    await database.transaction(async (statements) => {
      await statements.execute(INSERT_DECK, ['in a transaction']);
    });
    const created = await next.notes.createSingleCardNote({
      cardType: 'basic',
      templateKey: 'basic',
      contentJson: JSON.stringify({ front: 'F', back: 'B' }),
      front: 'F',
      back: 'B',
      cardId: 'card',
      noteId: 'note',
      deckId: 'after reload',
      createdAt: '2026-01-01T00:00:00.000Z',
    });
    expect(created.id).toBe('card');

    await host!.kill();
    await start(host!.folders.root);
    const reopened = await newPage();
    const after = await reopened.database.getDatabase();
    expect(await after.select('SELECT id, name FROM decks ORDER BY id')).toEqual([
      { id: 'after reload', name: 'after reload' },
      { id: 'committed', name: 'committed' },
      { id: 'in a transaction', name: 'in a transaction' },
    ]);
    expect(await after.select('SELECT id, deck_id FROM cards')).toEqual([{ id: 'card', deck_id: 'after reload' }]);
    await reopened.database.closeDatabase();
  });
});
