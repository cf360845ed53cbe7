/*
 * Builds a fresh database with `create_database` and compares it against `expected_schema`: each
 * table's columns and foreign keys, the tables, index definitions, triggers and the single
 * settings row. It then inserts linked rows to check that checks, triggers and cascades refuse bad
 * rows and delete dependent ones. Finally it cuts the schema text at line-end semicolons, as the
 * page does, and runs every piece twice on one file.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "database/sqlite.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"

namespace tz {
namespace {

using testing::TempDir;

struct Column {
  std::string name;
  std::string type;
  bool not_null;
  std::string default_value;  // as written in the DDL, "" for none
  bool primary_key;
  bool operator==(const Column&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Column& c) {
  return out << c.name << ' ' << c.type << (c.not_null ? " NOT NULL" : "") << " DEFAULT[" << c.default_value << "]"
             << (c.primary_key ? " PK" : "");
}

std::vector<Column> columns_of(db::Connection& connection, const std::string& table) {
  auto statement = connection.prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)");
  statement.bind(1, table);
  std::vector<Column> columns;
  while (statement.step()) {
    columns.push_back({statement.text("name"), statement.text("type"), statement.integer("notnull") != 0,
                       statement.optional_text("dflt_value").value_or(""), statement.integer("pk") != 0});
  }
  return columns;
}

// Objects whose names start with sqlite_, such as automatic indexes, are left out. Names are
// sorted so they can be compared with the sorted expected lists.
std::vector<std::string> names_of(db::Connection& connection, const std::string& type) {
  auto statement =
      connection.prepare("SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT LIKE 'sqlite_%' ORDER BY name");
  statement.bind(1, type);
  std::vector<std::string> names;
  while (statement.step()) names.push_back(statement.text("name"));
  return names;
}

// "table(col, col) unique" for one index; collation shown where it is not BINARY.
std::string describe_index(db::Connection& connection, const std::string& index) {
  auto owner = connection.prepare("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?1");
  owner.bind(1, index);
  owner.step();
  std::string table = owner.text("tbl_name");

  auto unique = connection.prepare("SELECT \"unique\" FROM pragma_index_list(?1) WHERE name = ?2");
  unique.bind(1, table).bind(2, index);
  unique.step();
  bool is_unique = unique.integer("unique") != 0;

  auto parts = connection.prepare("SELECT name, coll FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno");
  parts.bind(1, index);
  std::string columns;
  while (parts.step()) {
    if (!columns.empty()) columns += ", ";
    columns += parts.text("name");
    if (parts.text("coll") != "BINARY") columns += " COLLATE " + parts.text("coll");
  }
  return table + "(" + columns + ")" + (is_unique ? " unique" : "");
}

std::vector<std::string> foreign_keys_of(db::Connection& connection, const std::string& table) {
  auto statement =
      connection.prepare("SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?1) ORDER BY id");
  statement.bind(1, table);
  std::vector<std::string> keys;
  while (statement.step()) {
    keys.push_back(statement.text("from") + " -> " + statement.text("table") + "(" + statement.text("to") + ") " +
                   statement.text("on_delete"));
  }
  return keys;
}

// "name on table" for every trigger.
std::vector<std::string> triggers_of(db::Connection& connection) {
  auto statement = connection.prepare("SELECT name, tbl_name FROM sqlite_master WHERE type = 'trigger' ORDER BY name");
  std::vector<std::string> triggers;
  while (statement.step()) triggers.push_back(statement.text("name") + " on " + statement.text("tbl_name"));
  return triggers;
}

class FreshSchema : public ::testing::Test {
 protected:
  void SetUp() override { testing::create_database(dir_ / "tavori-learn.db"); }
  // Each call opens a new connection to the one file SetUp made, with the standard settings
  // applied.
  db::Connection open() {
    db::Connection connection((dir_ / "tavori-learn.db").string(), SQLITE_OPEN_READWRITE);
    connection.apply_standard_settings();
    return connection;
  }
  TempDir dir_;
};

TEST_F(FreshSchema, HasExactlyTheTablesColumnsIndexesTriggersAndSettingsRow) {
  auto connection = open();
  const Json expected = testing::expected_schema();

  std::vector<std::string> expected_table_names;
  for (const auto& [name, columns] : expected["tables"].items()) {
    expected_table_names.push_back(name);
    std::vector<Column> expected_columns;
    for (const auto& column : columns) {
      // A null JSON default becomes "", the same convention `columns_of` uses for NULL.
      const auto& default_value = column["default"];
      expected_columns.push_back({column["name"], column["type"], column["notNull"],
                                  default_value.is_null() ? "" : default_value.get<std::string>(),
                                  column["primaryKey"]});
    }
    EXPECT_EQ(columns_of(connection, name), expected_columns) << name;

    std::vector<std::string> expected_keys;
    for (const auto& key : expected["foreignKeys"]) {
      if (key["table"] != name) continue;
      expected_keys.push_back(key["column"].get<std::string>() + " -> " + key["references"].get<std::string>() + "(" +
                              key["referencedColumn"].get<std::string>() + ") " + key["onDelete"].get<std::string>());
    }
    EXPECT_EQ(foreign_keys_of(connection, name), expected_keys) << name;
  }
  // Expected names are sorted to line up with `names_of`'s ORDER BY name.
  std::sort(expected_table_names.begin(), expected_table_names.end());
  EXPECT_EQ(names_of(connection, "table"), expected_table_names);

  std::vector<std::string> expected_index_names;
  for (const auto& index : expected["indexes"]) {
    std::string columns;
    for (const auto& column : index["columns"]) columns += (columns.empty() ? "" : ", ") + column.get<std::string>();
    const std::string name = index["name"];
    expected_index_names.push_back(name);
    EXPECT_EQ(describe_index(connection, name),
              index["table"].get<std::string>() + "(" + columns + ")" + (index["unique"] ? " unique" : ""))
        << name;
  }
  std::sort(expected_index_names.begin(), expected_index_names.end());
  EXPECT_EQ(names_of(connection, "index"), expected_index_names);

  std::vector<std::string> expected_triggers;
  for (const auto& trigger : expected["triggers"]) {
    expected_triggers.push_back(trigger["name"].get<std::string>() + " on " + trigger["table"].get<std::string>());
  }
  std::sort(expected_triggers.begin(), expected_triggers.end());
  EXPECT_EQ(triggers_of(connection), expected_triggers);

  // Exactly one settings row must exist, with the same column count. Each value is compared by its
  // JSON type: string, integer, or otherwise real.
  auto settings = connection.prepare("SELECT * FROM app_settings");
  ASSERT_TRUE(settings.step());
  const auto& row = expected["settingsRow"];
  EXPECT_EQ(settings.column_count(), static_cast<int>(row.size()));
  for (const auto& [column, value] : row.items()) {
    if (value.is_string()) {
      EXPECT_EQ(settings.text(column), value.get<std::string>()) << column;
    } else if (value.is_number_integer()) {
      EXPECT_EQ(settings.integer(column), value.get<std::int64_t>()) << column;
    } else {
      EXPECT_DOUBLE_EQ(settings.real(column), value.get<double>()) << column;
    }
  }
  EXPECT_FALSE(settings.step());
}

TEST_F(FreshSchema, ChecksTriggersAndCascadesHoldTheRowsTogether) {
  auto connection = open();
  // A deck, a note, a card on that note, a loose card without a note, and media and a review on
  // the noted card.
  connection.exec(
      "INSERT INTO decks (id, name, created_at) VALUES ('d', 'Deck', 't');"
      "INSERT INTO card_notes VALUES ('n', 'd', 'basic', '{}', 't', 't');"
      "INSERT INTO cards (id, deck_id, front, back, created_at, note_id) VALUES ('c', 'd', 'f', 'b', 't', 'n');"
      "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ('loose', 'd', 'f', 'b', 't');"
      "INSERT INTO card_media VALUES ('m', 'c', 'front', 'x.png', 'image/png', 'x.png', 0);"
      "INSERT INTO reviews VALUES ('r', 'c', 3, 't', 't', 0, 2, '{}');");

  // Returns the SqlError text, or "accepted" when the statement ran.
  auto rejected = [&](const char* sql) {
    try {
      connection.exec(sql);
    } catch (const db::SqlError& error) {
      return std::string(error.what());
    }
    return std::string("accepted");
  };
  // A trigger refuses an unknown note_id with its own message, on insert and on update alike; the
  // later checks only need some refusal.
  EXPECT_EQ(rejected("INSERT INTO cards (id, deck_id, front, back, created_at, note_id) "
                     "VALUES ('x', 'd', 'f', 'b', 't', 'missing')"),
            "Invalid cards.note_id");
  EXPECT_EQ(rejected("UPDATE cards SET note_id = 'missing' WHERE id = 'c'"), "Invalid cards.note_id");
  EXPECT_NE(rejected("INSERT INTO card_notes VALUES ('bad', 'd', 'essay', '{}', 't', 't')"), "accepted");
  EXPECT_NE(rejected("INSERT INTO card_media VALUES ('m2', 'c', 'left', 'x.png', 'image/png', 'x.png', 0)"),
            "accepted");
  EXPECT_NE(rejected("INSERT INTO app_settings (id) VALUES (2)"), "accepted");
  // Two area names differing only in letter case, in one statement, must be refused.
  EXPECT_NE(rejected("INSERT INTO subject_areas VALUES ('a1', 'Biologie', 0, 't'), ('a2', 'biologie', 1, 't')"),
            "accepted");

  // Deleting the note cascades to card 'c' and on to its media and review, leaving only the loose
  // card.
  connection.exec("DELETE FROM card_notes WHERE id = 'n'");
  auto count = [&](const char* table) {
    auto statement = connection.prepare(std::string("SELECT count(*) AS n FROM ") + table);
    statement.step();
    return statement.integer("n");
  };
  EXPECT_EQ(count("cards"), 1);  // only the card without a note
  EXPECT_EQ(count("card_media"), 0);
  EXPECT_EQ(count("reviews"), 0);
}

// The page runs the file one statement at a time, cutting after every line that ends with ";".
TEST(SchemaFile, CutsIntoCompleteStatementsAtLineEndSemicolons) {
  std::istringstream lines(testing::fresh_schema_sql());
  std::vector<std::string> statements;
  std::string current;
  for (std::string line; std::getline(lines, line);) {
    current += line + "\n";
    if (!line.empty() && line.back() == ';') {
      statements.push_back(current);
      current.clear();
    }
  }
  // After the last semicolon, only blanks and newlines may remain.
  EXPECT_EQ(current.find_first_not_of(" \n"), std::string::npos) << "text after the last statement";
  ASSERT_EQ(statements.size(), 66u);  // 14 tables, 19 indexes, 3 views, 24 triggers, the settings row and five fills

  TempDir dir;
  db::Connection connection((dir / "split.db").string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // The second pass runs every statement on a file already built, so each must succeed again; the
  // count of 1 below shows the settings row is not doubled.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& statement : statements) {
      sqlite3_stmt* raw = nullptr;
      const char* tail = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(connection.handle(), statement.c_str(), -1, &raw, &tail), SQLITE_OK) << statement;
      // Owns the raw handle so it is finalized after the run.
      db::Statement prepared(connection.handle(), raw);
      // The text after the first statement must be blank, so each cut holds exactly one statement.
      EXPECT_EQ(std::string(tail).find_first_not_of(" \n"), std::string::npos)
          << "more than one statement: " << statement;
      prepared.run();
    }
  }
  auto settings = connection.prepare("SELECT count(*) AS n FROM app_settings");
  settings.step();
  EXPECT_EQ(settings.integer("n"), 1);
}

}  // namespace
}  // namespace tz
