#include "shell/command_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "database/open_database_connection.h"
#include "ipc/argument_reader.h"
#include "support/temp_dir.h"

namespace tz::testing {
namespace {

namespace fs = std::filesystem;

// A database file holding one word, to tell two files apart.
void create_marked_database(const fs::path& path, const std::string& word) {
  fs::create_directories(path.parent_path());
  db::Connection connection(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  connection.exec("CREATE TABLE marker (word TEXT); INSERT INTO marker VALUES ('" + word + "')");
}

std::string marker_of(db::Connection& connection) {
  auto statement = connection.prepare("SELECT word FROM marker");
  EXPECT_TRUE(statement.step());
  return statement.text("word");
}

// A command opens the database in the folder the check found, not in what was put at its path since:
// a real folder renamed into the data folder's place between the check and the open is never used.
TEST(CommandPaths, ACommandOpensTheDatabaseInTheFolderTheCheckFoundWhateverTookItsPlaceSince) {
  TempDir dir;
  shell::AppFolders folders{(dir / "config").string(), (dir / "data").string(), (dir / "data").string(),
                            (dir / "cache").string(),  (dir / "log").string(),  (dir / "home").string()};
  for (const auto& folder : {folders.data, folders.cache, folders.log}) fs::create_directories(folder);
  const fs::path database = dir / "config/tavori-learn.db";
  create_marked_database(database, "checked");
  shell::FsScope scope({folders.config, folders.data, folders.cache, folders.log}, dir / "grants.json");
  shell::CommandPaths paths(folders, scope);

  const Json args = {{"databasePath", database.string()}};
  ArgumentReader reader("create_single_card_note", args, &paths);
  auto [path, folder] = reader.database_path("databasePath", PathRole::data_database);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(path, database.string());

  fs::rename(dir / "config", dir / "config-checked");
  create_marked_database(database, "put in its place");
  db::Connection connection = open_database_connection(path, {}, folder.get());
  EXPECT_EQ(marker_of(connection), "checked");
  // Without what the check opened, the path finds the other file: the case the held folder closes.
  db::Connection by_path = open_database_connection(path);
  EXPECT_EQ(marker_of(by_path), "put in its place");
}

}  // namespace
}  // namespace tz::testing
