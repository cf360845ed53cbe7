// A statement the page set up never to end (a trigger, a view) cannot hold a command, the write lock or
// the host: the command fails with a message that says why, the page writes again at once, and the
// host still ends when it is told to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "database/sqlite.h"
#include "shell/shell_fixture.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"
#include "support/testhost_process.h"

namespace tz::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr std::chrono::milliseconds kStepLimit{2000};
constexpr const char* kCutOff = "Die Datenbankanweisung wurde abgebrochen, weil sie länger als 2 Sekunden lief";

// Counts without end: every statement that reaches it runs until something interrupts it.
constexpr const char* kEndlessCount =
    "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n)";

std::string endless_trigger_on_cards() {
  return std::string("CREATE TRIGGER endless AFTER INSERT ON cards BEGIN SELECT ") + kEndlessCount + "; END";
}

Json single_card_note(const fs::path& database, const std::string& card) {
  return {{"databasePath", database.string()},
          {"cardId", card},
          {"noteId", "note-" + card},
          {"deckId", "deck-1"},
          {"cardType", "basic"},
          {"templateKey", "basic"},
          {"contentJson", "{}"},
          {"front", "Frage"},
          {"back", "Antwort"},
          {"createdAt", "2026-03-01T00:00:00.000Z"}};
}

void fill(const fs::path& database) {
  fs::create_directories(database.parent_path());
  create_database(database);
  db::Connection(database.string(), SQLITE_OPEN_READWRITE)
      .exec(
          "INSERT INTO decks (id, name, created_at) VALUES ('deck-1', 'Biologie', '2026-01-01T00:00:00.000Z');"
          "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ('card-0', 'deck-1', 'f', 'b', "
          "'2026-02-01T00:00:00.000Z')");
}

std::int64_t count_rows(const fs::path& database, const std::string& table) {
  db::Connection connection(database.string(), SQLITE_OPEN_READONLY);
  auto statement = connection.prepare("SELECT count(*) FROM " + table);
  statement.step();
  return statement.integer_at(0);
}

class CommandStatementBounds : public ::testing::Test {
 protected:
  CommandStatementBounds() : shell_(kStepLimit) {
    fs::create_directories(exports());
    fill(database());
    expect_ok(shell_.call("plugin:sql|load", {{"db", "sqlite:tavori-learn.db"}}));
  }

  fs::path database() const { return shell_.dir() / "config/tavori-learn.db"; }
  fs::path media() const { return shell_.dir() / "data/media"; }
  fs::path covers() const { return shell_.dir() / "data/deck-covers"; }
  fs::path exports() const { return shell_.dir() / "data/exports"; }

  Json export_args(const fs::path& target) const {
    return {{"databasePath", database().string()},
            {"cardMediaPath", media().string()},
            {"deckCoverPath", covers().string()},
            {"targetPath", target.string()},
            {"exportedAt", "2026-04-01T00:00:00.000Z"}};
  }

  Json restore_args(const fs::path& archive) const {
    return {{"sourcePath", archive.string()},
            {"databasePath", database().string()},
            {"cardMediaPath", media().string()},
            {"deckCoverPath", covers().string()},
            {"safetyExportedAt", "2026-04-02T00:00:00.000Z"}};
  }

  // What the page runs on its own connection.
  tz::IpcResponse page_execute(const std::string& query) {
    return shell_.call("plugin:sql|execute",
                       {{"db", "sqlite:tavori-learn.db"}, {"query", query}, {"values", Json::array()}});
  }

  ShellFixture shell_;
};

TEST_F(CommandStatementBounds, AStatementThatNeverEndsFailsTheCommandAndFreesTheWriteLock) {
  struct Case {
    const char* label;
    std::vector<std::string> endless;  // what the page sets up, one statement per call
    std::string command;
    std::function<Json()> args;
    std::function<void()> unchanged;
  };
  const fs::path archive = exports() / "before.tavori";
  expect_ok(shell_.call("export_tavori_learn_backup", export_args(archive)));
  const Case cases[] = {
      {"a note command whose insert fires the trigger",
       {endless_trigger_on_cards()},
       "create_single_card_note",
       [&] { return single_card_note(database(), "card-1"); },
       [&] { EXPECT_EQ(count_rows(database(), "cards"), 1); }},
      {"a restore whose rows fire the trigger",
       {endless_trigger_on_cards()},
       "restore_tavori_learn_backup",
       [&] { return restore_args(archive); },
       [&] {
         EXPECT_EQ(count_rows(database(), "cards"), 1);
         EXPECT_EQ(count_rows(database(), "decks"), 1);
       }},
      {"an export that reads a view without end",
       {"ALTER TABLE note_media RENAME TO note_media_kept",
        std::string("CREATE VIEW note_media AS SELECT kept.* FROM ") + kEndlessCount +
            " AS endless LEFT JOIN note_media_kept AS kept ON 0"},
       "export_tavori_learn_backup",
       [&] { return export_args(exports() / "never.tavori"); },
       [&] { EXPECT_FALSE(fs::exists(exports() / "never.tavori")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const auto& statement : c.endless) expect_ok(page_execute(statement));

    EXPECT_THAT(expect_error(shell_.call(c.command, c.args())), HasSubstr(kCutOff));
    c.unchanged();
    // The command's transaction is gone with it: the page's own write goes through at once.
    expect_ok(page_execute("INSERT INTO subject_areas (id, name, created_at) VALUES ('area-" + c.command +
                           "', 'Danach " + c.command + "', '2026-05-01T00:00:00.000Z')"));

    expect_ok(page_execute("DROP TRIGGER IF EXISTS endless"));
  }
}

// The connection the test holds the write lock on, never waiting for it.
bool write_lock_taken(const fs::path& database) {
  db::Connection connection(database.string(), SQLITE_OPEN_READWRITE);
  try {
    connection.exec("BEGIN IMMEDIATE");
  } catch (const db::SqlError&) {
    return true;
  }
  connection.exec("ROLLBACK");
  return false;
}

TEST(CommandStatementBoundsAtShutDown, TheHostEndsWhileACommandRunsAStatementWithoutEnd) {
  TempDir home;
  const fs::path database = TesthostProcess::config_folder(home.path()) / "tavori-learn.db";
  fill(database);
  db::Connection(database.string(), SQLITE_OPEN_READWRITE).exec(endless_trigger_on_cards());
  TesthostProcess host(home.path());
  auto answer = std::async(std::launch::async,
                           [&] { return host.call("create_single_card_note", single_card_note(database, "card-1")); });
  // The command is inside its statement once it holds the write lock.
  for (int attempt = 0; attempt < 6000 && !write_lock_taken(database); ++attempt) {
    ASSERT_NE(answer.wait_for(std::chrono::milliseconds(20)), std::future_status::ready) << answer.get().body;
  }
  ASSERT_TRUE(write_lock_taken(database));

  // Well inside the step limit of a command (a minute), which would end the statement anyway.
  EXPECT_TRUE(host.end_within(std::chrono::seconds(40)));
  HostAnswer last = answer.get();
  if (last.status != 0) {
    EXPECT_THAT(last.body, HasSubstr("weil das Programm beendet wird"));
  }
  EXPECT_FALSE(write_lock_taken(database));
  EXPECT_EQ(count_rows(database, "cards"), 1);
}

}  // namespace
}  // namespace tz::testing
