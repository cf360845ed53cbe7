#include "database/open_database_connection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/command_error.h"
#include "support/temp_dir.h"

namespace tz {
namespace {

std::string failure_of(const std::string& path) {
  try {
    open_database_connection(path);
  } catch (const CommandError& error) {
    return error.what();
  }
  return "";
}

TEST(OpenDatabaseConnection, FailsWithItsTwoMessagesAndNeverCreatesAFile) {
  testing::TempDir dir;
  const std::string missing = (dir / "missing.db").string();
  EXPECT_EQ(failure_of(missing), "Datenbankdatei wurde nicht gefunden: " + missing);
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(failure_of(""), "Datenbankdatei wurde nicht gefunden: ");
  std::filesystem::create_directories(dir / "folder.db");
  EXPECT_EQ(failure_of((dir / "folder.db").string()).rfind("SQLite-Verbindung fehlgeschlagen: ", 0), 0u);
}

TEST(OpenDatabaseConnection, EnforcesForeignKeysAndCascades) {
  testing::TempDir dir;
  const std::string path = (dir / "db.sqlite").string();
  {
    db::Connection setup(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    setup.exec(
        "CREATE TABLE decks (id TEXT PRIMARY KEY);"
        "CREATE TABLE cards (id TEXT PRIMARY KEY, deck_id TEXT NOT NULL REFERENCES decks(id) ON DELETE CASCADE);"
        "INSERT INTO decks VALUES ('d'); INSERT INTO cards VALUES ('c', 'd');");
  }
  db::Connection connection = open_database_connection(path);
  EXPECT_THROW(connection.exec("INSERT INTO cards VALUES ('x', 'missing')"), db::SqlError);
  connection.exec("DELETE FROM decks");
  auto count = connection.prepare("SELECT count(*) AS n FROM cards");
  ASSERT_TRUE(count.step());
  EXPECT_EQ(count.integer("n"), 0);
}

}  // namespace
}  // namespace tz
