import { beforeAll, describe, expect, it } from 'vitest';
import { getDatabase, reopenDatabase } from './database';
import { migrateSchema } from './schemaMigration';
import { clearPageData, findTestHost, useTestHostLifecycle } from './testing/testHost';

const executable = findTestHost();

const DECK_INDEXES =
  "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name IN ('cards', 'card_notes') AND name GLOB 'idx_*deck*' ORDER BY name";

describe.skipIf(executable === null)('the open sequence on the real host', () => {
  const host = useTestHostLifecycle(executable!);

  beforeAll(() => {
    clearPageData(host());
  });

  it("gives a file with the deck-only indexes of cards and notes the ones that hold each card's note", async () => {
    const before = await getDatabase();
    await before.execute('DROP INDEX idx_cards_deck_note');
    await before.execute('DROP INDEX idx_card_notes_deck_type');
    await before.execute('CREATE INDEX idx_cards_deck_id ON cards (deck_id)');
    await before.execute('CREATE INDEX idx_card_notes_deck ON card_notes (deck_id)');

    const opened = await reopenDatabase();
    const names = (await opened.select<{ name: string }>(DECK_INDEXES)).map((row) => row.name);
    expect(names).toEqual([
      'idx_card_notes_deck_type',
      'idx_cards_deck_created',
      'idx_cards_deck_irregular_due',
      'idx_cards_deck_note',
      'idx_cards_deck_schedule',
    ]);
  });

  it('says it prepares the collection before it turns the cards of a file from before notes into notes', async () => {
    const handle = await getDatabase();
    await handle.execute("UPDATE app_settings SET language = 'en' WHERE id = 1");
    await handle.execute("INSERT INTO decks (id, name, created_at) VALUES ('old', 'Old', '2024-01-01T00:00:00.000Z')");
    for (const id of ['a', 'b']) {
      await handle.execute(
        "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ($1, 'old', 'q', 'a', '2024-01-01T00:00:00.000Z')",
        [id],
      );
    }
    const heard: unknown[] = [];
    await migrateSchema(handle, (language) => heard.push(language));
    expect(heard).toEqual(['en']);
    const notes = await handle.select<{ id: string }>("SELECT note_id AS id FROM cards WHERE deck_id = 'old' ORDER BY id");
    expect(notes).toEqual([{ id: 'legacy:a' }, { id: 'legacy:b' }]);

    heard.length = 0;
    await migrateSchema(handle, (language) => heard.push(language));
    expect(heard).toEqual([]);
  });
});
