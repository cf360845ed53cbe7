// A file the database cannot be opened beside is named in the refusal, not only SQLite's
// "unable to open database file".

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "database/sqlite.h"
#include "shell/shell_fixture.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"

namespace tz {
namespace {

namespace fs = std::filesystem;

// Each case first makes a good export, then plants something at one side file of the database and
// runs a command. The refusal must name that side file's path, followed directly by the case's
// wording.
TEST(FileInTheWay, IsNamedWhenACommandCannotOpenTheDatabaseBesideIt) {
  struct Case {
    const char* name;
    std::string side_file;  // appended to the database's path
    // Receives the full side-file path and the temporary folder, so a case can create helper files
    // beside the database before planting.
    std::function<void(const fs::path& at, const fs::path& dir)> plant;
    std::string command;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"a folder at the new database of a full restore", ".restore-new",
       [](const fs::path& at, const fs::path&) { fs::create_directories(at / "inner"); }, "restore_tavori_learn_backup",
       " ist ein Ordner"},
      {"a hard link at the write-ahead log", "-wal",
       [](const fs::path& at, const fs::path& dir) {
         testing::write_file(dir / "elsewhere", "");
         // Makes the "-wal" path a second name of "elsewhere". A failed link ends only this
         // lambda, and the loop then reaches the command with nothing planted.
         ASSERT_EQ(::link((dir / "elsewhere").c_str(), at.c_str()), 0);
       },
       "export_tavori_learn_backup", " hat einen zweiten Namen (harte Verknüpfung)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ShellFixture shell;
    const fs::path dir = shell.dir().path(), database = dir / "config/tavori-learn.db";
    const fs::path media = dir / "data/media", covers = dir / "data/deck-covers", archive = dir / "data/all.tavori";
    fs::create_directories(database.parent_path());
    testing::create_database(database);
    // Switching to DELETE journal mode keeps SQLite from leaving a -wal file after this connection
    // closes, so the slot is free for the planted link.
    db::Connection(database.string(), SQLITE_OPEN_READWRITE)
        .exec(
            "PRAGMA journal_mode = DELETE; INSERT INTO decks (id, name, description, created_at) VALUES ('d', 'D', "
            "'', '2026-02-01T00:00:00.000Z');");
    const Json data = {
        {"databasePath", database.string()}, {"cardMediaPath", media.string()}, {"deckCoverPath", covers.string()}};
    Json export_args = data;
    export_args.update({{"targetPath", archive.string()}, {"exportedAt", "2026-12-15T10:00:00.000Z"}});
    // The export runs before anything is planted, so it succeeds. The archive it writes is the
    // source the restore case reads later.
    ASSERT_EQ(shell.call("export_tavori_learn_backup", export_args).status, 200);
    // For example, ".../config/tavori-learn.db" plus "-wal" gives
    // ".../config/tavori-learn.db-wal".
    const fs::path in_the_way = database.string() + c.side_file;
    c.plant(in_the_way, dir);
    Json args = data;
    if (c.command == "restore_tavori_learn_backup") {
      args.update({{"sourcePath", archive.string()}, {"safetyExportedAt", "2026-12-15T11:00:00.000Z"}});
    } else {
      // The second export writes to a new name so it does not collide with the archive written
      // above.
      args.update({{"targetPath", (dir / "data/again.tavori").string()}, {"exportedAt", "2026-12-15T12:00:00.000Z"}});
    }
    const IpcResponse answer = shell.call(c.command, args);
    EXPECT_NE(answer.status, 200);
    // Requiring the exact path directly before the wording means a bare SQLite "unable to open"
    // message fails the check.
    EXPECT_NE(answer.body.find(in_the_way.string() + c.said), std::string::npos) << answer.body;
  }
}

// Plants the same hard link at "-wal", but reaches the database through the page's SQL plugin
// instead of a shell command.
TEST(FileInTheWay, IsNamedWhenThePageCannotOpenItsDatabaseBesideIt) {
  testing::ShellFixture shell;
  const fs::path dir = shell.dir().path(), database = dir / "config/tavori-learn.db";
  fs::create_directories(database.parent_path());
  testing::create_database(database);
  db::Connection(database.string(), SQLITE_OPEN_READWRITE).exec("PRAGMA journal_mode = DELETE");
  testing::write_file(dir / "elsewhere", "");
  const fs::path wal = database.string() + "-wal";
  ASSERT_EQ(::link((dir / "elsewhere").c_str(), wal.c_str()), 0);
  const Json db = "sqlite:" + database.string();
  IpcResponse answer = shell.call("plugin:sql|load", {{"db", db}});
  // The refusal may come from load or from the first select, so whichever of the two fails is
  // checked.
  if (answer.status == 200)
    answer = shell.call("plugin:sql|select", {{"db", db}, {"query", "SELECT 1"}, {"values", Json::array()}});
  EXPECT_NE(answer.status, 200);
  EXPECT_NE(answer.body.find(wal.string() + " hat einen zweiten Namen (harte Verknüpfung)"), std::string::npos)
      << answer.body;
}

}  // namespace
}  // namespace tz
