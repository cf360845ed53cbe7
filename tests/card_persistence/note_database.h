#pragma once

// Shared by the note command tests: a real database file with the fresh schema, one deck, and calls
// through the dispatcher's handlers with the page's argument shapes.

#include <gtest/gtest.h>

#include <string>

#include "commands/dispatch_command.h"
#include "common/json.h"
#include "database/sqlite.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"

namespace tz::testing {

inline Json call_command(const std::string& name, const Json& args) {
  auto entry = find_command(name);
  if (!entry) throw std::logic_error("no command " + name);
  return entry->handler(ArgumentReader(name, args));
}

// The message a failing command gives; "<succeeded>" when it did not fail.
inline std::string command_failure(const std::string& name, const Json& args) {
  try {
    call_command(name, args);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "<succeeded>";
}

class NoteDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    create_database(path());
    exec(
        "INSERT INTO decks (id, name, created_at) VALUES ('deck-1', 'Biologie', '2024-01-01T00:00:00.000Z'),"
        " ('deck-2', 'Chemie', '2024-01-01T00:00:00.000Z')");
  }

  std::string path() const { return (dir_ / "tavori-learn.db").string(); }

  db::Connection connect() const {
    db::Connection connection(path(), SQLITE_OPEN_READWRITE);
    connection.apply_standard_settings();
    return connection;
  }

  void exec(const std::string& sql) const { connect().exec(sql); }

  // Rows of a query as "a|b|c" lines, NULL shown as "NULL".
  std::string rows(const std::string& sql) const {
    auto connection = connect();
    auto statement = connection.prepare(sql);
    std::string out;
    while (statement.step()) {
      for (int i = 0; i < statement.column_count(); ++i) {
        if (i > 0) out += "|";
        auto* text = sqlite3_column_text(statement.handle(), i);
        out += text ? reinterpret_cast<const char*>(text) : "NULL";
      }
      out += "\n";
    }
    return out;
  }

  // Everything a note command could change, for before/after comparisons.
  std::string snapshot() const {
    return rows("SELECT * FROM card_notes ORDER BY id") + "--\n" + rows("SELECT * FROM cards ORDER BY id") + "--\n" +
           rows("SELECT * FROM note_media ORDER BY id") + "--\n" + rows("SELECT * FROM card_media ORDER BY id") +
           "--\n" + rows("SELECT * FROM reviews ORDER BY id");
  }

  // A studied card: FSRS state, due times, one review and one image.
  void give_history(const std::string& card_id) const {
    exec(
        "UPDATE cards SET fsrs_state = '{\"stability\":3}', next_review_at = '2024-02-01T00:00:00.000Z', "
        "last_review_at = '2024-01-20T00:00:00.000Z' WHERE id = '" +
        card_id +
        "';"
        "INSERT INTO reviews VALUES ('review-" +
        card_id + "', '" + card_id +
        "', 3, '2024-01-20T00:00:00.000Z', '2024-01-21T00:00:00.000Z', 0, 2, '{}');"
        "INSERT INTO card_media VALUES ('media-" +
        card_id + "', '" + card_id + "', 'front', 'media/x.png', 'image/png', 'x.png', 0);");
  }

  std::string history_of(const std::string& card_id) const {
    return rows("SELECT fsrs_state, next_review_at, last_review_at FROM cards WHERE id = '" + card_id + "'") +
           rows("SELECT id FROM reviews WHERE card_id = '" + card_id + "'") +
           rows("SELECT id FROM card_media WHERE card_id = '" + card_id + "'");
  }

  // A card of a basic note ("basic-card") and a card without a note ("loose"), which an update of a
  // note of another type refuses.
  void add_cards_of_other_notes() const {
    exec(
        "INSERT INTO card_notes VALUES ('basic-note', 'deck-1', 'basic', '{}', 't', 't');"
        "INSERT INTO cards (id, deck_id, front, back, created_at, note_id) VALUES "
        "('basic-card', 'deck-1', 'F', 'B', 't', 'basic-note'), ('loose', 'deck-1', 'F', 'B', 't', NULL)");
  }

  // Makes every insert of a card with this id fail with the cause "card insert refused".
  void refuse_card_insert(const std::string& card_id) const {
    exec("CREATE TRIGGER refuse_card BEFORE INSERT ON cards WHEN NEW.id = '" + card_id +
         "' BEGIN SELECT RAISE(ABORT, 'card insert refused'); END");
  }

  TempDir dir_;
};

// An update that must be refused with `message` and change nothing.
struct RefusedUpdate {
  const char* card_id;
  Json variants;
  const char* message;
};

inline Json variant(const std::string& card_id, const std::string& key, const std::string& front,
                    const std::string& back) {
  return {{"cardId", card_id}, {"templateKey", key}, {"front", front}, {"back", back}};
}

}  // namespace tz::testing
