// The page creates and migrates the database schema itself every time it opens the database.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { addPlatformToPage, openPage, sql, sqlError, startHost, useBrowser } from './harness.mjs';

// The schema a fresh start creates, stated once for this test and the native one.
const EXPECTED = JSON.parse(readFileSync(new URL('../support/expected-schema.json', import.meta.url), 'utf8'));

// [name, type, not null, default, primary key] per column, in table order.
const EXPECTED_COLUMNS = Object.fromEntries(
  Object.entries(EXPECTED.tables).map(([table, columns]) => [
    table,
    columns.map((column) => [column.name, column.type, Number(column.notNull), column.default, Number(column.primaryKey)]),
  ]),
);

// [table, column, referenced table, referenced column, on delete]
const EXPECTED_FOREIGN_KEYS = EXPECTED.foreignKeys.map((key) => [key.table, key.column, key.references, key.referencedColumn, key.onDelete]);

// [index, table, unique, columns with their collation where it is not BINARY]
const EXPECTED_INDEXES = EXPECTED.indexes.map((index) => [index.name, index.table, Number(index.unique), index.columns.join(',')]);

const EXPECTED_TRIGGERS = EXPECTED.triggers.map((trigger) => [trigger.name, trigger.table]);

// The first generation: decks and cards only, cards without notes and without scheduling columns.
const FIRST_GENERATION = [
  "CREATE TABLE decks (id TEXT NOT NULL PRIMARY KEY, name TEXT NOT NULL, description TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL)",
  'CREATE TABLE cards (id TEXT NOT NULL PRIMARY KEY, deck_id TEXT NOT NULL, front TEXT NOT NULL, back TEXT NOT NULL, created_at TEXT NOT NULL, FOREIGN KEY (deck_id) REFERENCES decks(id) ON DELETE CASCADE)',
  "INSERT INTO decks VALUES ('deck-1', 'Biologie', '', '2024-03-01T08:00:00.000Z')",
  `INSERT INTO cards VALUES ('card-1', 'deck-1', 'Was ist eine "Zelle"?', 'Die kleinste Einheit', '2024-03-02T08:00:00.000Z')`,
  "INSERT INTO cards VALUES ('card-2', 'deck-1', 'Mitose', 'Kernteilung', '2024-03-03T08:00:00.000Z')",
];

const browser = useBrowser();

// Opens the page and waits until its start-up has opened the database (onboarding appears after it).
async function openStartedPage(host) {
  const opened = await openPage(browser(), host);
  await opened.page.getByTestId('onboarding').waitFor();
  await addPlatformToPage(opened.page);
  return opened;
}

async function schemaOf(page) {
  const columns = {};
  const tables = await sql(page, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  for (const { name } of tables) {
    const rows = await sql(page, 'SELECT name, type, "notnull", dflt_value, pk FROM pragma_table_info($1) ORDER BY cid', [name]);
    // pk is the column's place in a composite key; the expectation only says whether it is part of the key.
    columns[name] = rows.map((row) => [row.name, row.type, row.notnull, row.dflt_value, Number(row.pk !== 0)]);
  }
  const foreignKeys = await sql(
    page,
    "SELECT m.name AS tbl, f.\"from\" AS col, f.\"table\" AS target, f.\"to\" AS target_col, f.on_delete FROM sqlite_master m, pragma_foreign_key_list(m.name) f WHERE m.type = 'table' ORDER BY m.name, f.\"from\"",
  );
  const indexes = await sql(
    page,
    "SELECT m.name, m.tbl_name, l.\"unique\" AS is_unique, (SELECT group_concat(name || CASE coll WHEN 'BINARY' THEN '' ELSE ' COLLATE ' || coll END, ',') FROM (SELECT name, coll FROM pragma_index_xinfo(m.name) WHERE key = 1 ORDER BY seqno)) AS cols FROM sqlite_master m JOIN pragma_index_list(m.tbl_name) l ON l.name = m.name WHERE m.type = 'index' AND m.name NOT LIKE 'sqlite_autoindex%' ORDER BY m.name",
  );
  const triggers = await sql(page, "SELECT name, tbl_name FROM sqlite_master WHERE type = 'trigger' ORDER BY name");
  return {
    columns,
    foreignKeys: foreignKeys.map((row) => [row.tbl, row.col, row.target, row.target_col, row.on_delete]),
    indexes: indexes.map((row) => [row.name, row.tbl_name, row.is_unique, row.cols]),
    triggers: triggers.map((row) => [row.name, row.tbl_name]),
  };
}

test('a fresh start creates exactly the schema, with its one settings row and its checks', async () => {
  const host = await startHost();
  try {
    const { page, context } = await openStartedPage(host);
    const schema = await schemaOf(page);
    assert.deepEqual(schema.columns, EXPECTED_COLUMNS);
    assert.deepEqual(schema.foreignKeys, EXPECTED_FOREIGN_KEYS);
    assert.deepEqual(schema.indexes, EXPECTED_INDEXES);
    assert.deepEqual(schema.triggers, EXPECTED_TRIGGERS);
    assert.deepEqual(await sql(page, 'SELECT * FROM app_settings'), [EXPECTED.settingsRow]);

    await sql(page, "INSERT INTO decks (id, name, created_at) VALUES ('d', 'D', 'now')");
    assert.match(
      await sqlError(page, "INSERT INTO cards (id, deck_id, front, back, created_at, note_id) VALUES ('c', 'd', 'q', 'a', 'now', 'nope')"),
      /Invalid cards\.note_id/,
    );
    await sql(page, "INSERT INTO subject_areas (id, name, created_at) VALUES ('s1', 'Biologie', 'now')");
    assert.match(
      await sqlError(page, "INSERT INTO subject_areas (id, name, created_at) VALUES ('s2', 'biologie', 'now')"),
      /UNIQUE/,
    );
    await context.close();
  } finally {
    await host.stop();
  }
});

async function contentsOf(page) {
  return {
    schema: await sql(page, 'SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name'),
    cards: await sql(page, 'SELECT * FROM cards ORDER BY id'),
    notes: await sql(page, 'SELECT * FROM card_notes ORDER BY id'),
    settings: await sql(page, 'SELECT * FROM app_settings'),
  };
}

// Column sets only: a migrated file gains its columns at the end of each table, in the order added.
function columnSets(columns) {
  return Object.fromEntries(
    Object.entries(columns).map(([table, list]) => [table, [...list].sort((a, b) => a[0].localeCompare(b[0]))]),
  );
}

function legacyNote(cardId, front, back, createdAt) {
  return {
    id: `legacy:${cardId}`,
    deck_id: 'deck-1',
    type: 'basic',
    content_json: JSON.stringify({ front, back }),
    created_at: createdAt,
    updated_at: createdAt,
  };
}

const OLDER_FILES = [
  {
    name: 'first-generation decks and cards without notes',
    statements: FIRST_GENERATION,
    notes: [
      legacyNote('card-1', 'Was ist eine "Zelle"?', 'Die kleinste Einheit', '2024-03-02T08:00:00.000Z'),
      legacyNote('card-2', 'Mitose', 'Kernteilung', '2024-03-03T08:00:00.000Z'),
    ],
  },
  {
    name: 'a card whose note id holds only spaces',
    statements: [
      ...FIRST_GENERATION.slice(0, 3),
      'ALTER TABLE cards ADD COLUMN note_id TEXT',
      "INSERT INTO cards (id, deck_id, front, back, created_at, note_id) VALUES ('card-3', 'deck-1', 'Blank', 'Note', '2024-03-04T08:00:00.000Z', '   ')",
    ],
    notes: [legacyNote('card-3', 'Blank', 'Note', '2024-03-04T08:00:00.000Z')],
  },
  {
    name: 'cards whose note ids are empty or of one and of many spaces',
    statements: [
      ...FIRST_GENERATION.slice(0, 3),
      'ALTER TABLE cards ADD COLUMN note_id TEXT',
      ...['', ' ', ' '.repeat(40)].map(
        (noteId, index) =>
          `INSERT INTO cards (id, deck_id, front, back, created_at, note_id) VALUES ('card-${index + 4}', 'deck-1', 'Blank ${index}', 'Note', '2024-03-0${index + 4}T08:00:00.000Z', '${noteId}')`,
      ),
    ],
    notes: [0, 1, 2].map((index) => legacyNote(`card-${index + 4}`, `Blank ${index}`, 'Note', `2024-03-0${index + 4}T08:00:00.000Z`)),
  },
];

for (const older of OLDER_FILES) {
  test(`${older.name}: migrated to the full schema with legacy notes, and a second open changes nothing`, async () => {
    const host = await startHost();
    try {
      // The old file is written while the application itself is kept from starting.
      const setup = await browser().newContext();
      await setup.route('**/assets/*.js', (route) => route.abort());
      const setupPage = await setup.newPage();
      await setupPage.goto(host.url);
      await addPlatformToPage(setupPage);
      for (const statement of older.statements) await sql(setupPage, statement);
      await setup.close();

      const { page, context } = await openStartedPage(host);
      const migrated = await contentsOf(page);
      assert.deepEqual(columnSets((await schemaOf(page)).columns), columnSets(EXPECTED_COLUMNS));
      assert.deepEqual(migrated.notes, older.notes);
      assert.deepEqual(
        migrated.cards.map((card) => [card.id, card.note_id, card.template_key]),
        older.notes.map((note) => [note.id.slice('legacy:'.length), note.id, 'basic']),
      );

      await page.reload();
      await page.getByTestId('onboarding').waitFor();
      await addPlatformToPage(page);
      assert.deepEqual(await contentsOf(page), migrated);

      // Deleting a note takes its cards along; deleting the deck takes the rest.
      await sql(page, `DELETE FROM card_notes WHERE id = '${older.notes[0].id}'`);
      assert.equal((await sql(page, 'SELECT id FROM cards')).length, older.notes.length - 1);
      await sql(page, "DELETE FROM decks WHERE id = 'deck-1'");
      assert.deepEqual(await sql(page, 'SELECT (SELECT COUNT(*) FROM cards) + (SELECT COUNT(*) FROM card_notes) AS n'), [{ n: 0 }]);
      await context.close();
    } finally {
      await host.stop();
    }
  });
}
