/*
 * Tests `open_database_connection` and the statement bounds it can take. It refuses a missing file
 * with a message and creates nothing, and turns a directory into an SQLite failure. It enforces
 * foreign keys with cascades, and waits for a writer's lock but not forever. Statements are cut
 * off past a step limit or once a stop is requested, and `BulkStatements` lifts the limit only for
 * its own scope.
 */
#include "database/open_database_connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/command_error.h"
#include "common/stop_signal.h"
#include "support/temp_dir.h"

namespace tz {
namespace {

// Returns the CommandError text, or "" when the open succeeds; other exception types are not
// caught.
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
  // An empty path gets the same not-found prefix with nothing after it.
  EXPECT_EQ(failure_of(""), "Datenbankdatei wurde nicht gefunden: ");
  // A directory with the database's name exists, so the not-found check passes and SQLite itself
  // fails. rfind at position 0 checks only that the text begins with the prefix.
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
  // No deck 'missing' exists, so the foreign key refuses the row, which the plain setup connection
  // would not have checked.
  EXPECT_THROW(connection.exec("INSERT INTO cards VALUES ('x', 'missing')"), db::SqlError);
  // The cascade deletes card 'c' along with its deck, leaving zero cards.
  connection.exec("DELETE FROM decks");
  auto count = connection.prepare("SELECT count(*) AS n FROM cards");
  ASSERT_TRUE(count.step());
  EXPECT_EQ(count.integer("n"), 0);
}

// In the first half the holder releases after 50 ms, so the waiter's BEGIN IMMEDIATE must wait
// instead of failing at once. In the second half nothing releases, so the waiter gives up with
// SQLITE_BUSY after its wait runs out.
TEST(OpenDatabaseConnection, AWriteWaitsForAnotherWriterAndGivesUpWhenTheLockIsKept) {
  testing::TempDir dir;
  const std::string path = (dir / "db.sqlite").string();
  db::Connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).exec("CREATE TABLE t (n INTEGER)");
  db::Connection holder = open_database_connection(path);
  db::Connection waiter = open_database_connection(path);

  holder.exec("BEGIN IMMEDIATE");
  // Captures `holder` by reference; the join below ends the thread before `holder` is used again.
  std::thread release([&holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    holder.exec("COMMIT");
  });
  EXPECT_NO_THROW(waiter.exec("BEGIN IMMEDIATE; INSERT INTO t VALUES (1); COMMIT"));
  release.join();

  holder.exec("BEGIN IMMEDIATE");
  try {
    waiter.exec("BEGIN IMMEDIATE");
    ADD_FAILURE() << "the second writer got the lock";
  } catch (const db::SqlError& error) {
    // The mask keeps the primary result code, so an extended busy code still matches.
    EXPECT_EQ(error.code() & 0xff, SQLITE_BUSY);
  }
  holder.exec("ROLLBACK");
}

}  // namespace
}  // namespace tz

namespace tz {
namespace {

// The recursion has no bound and never finishes, so only a cut-off can end it.
constexpr const char* kEndless =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n";

// Runs the endless query through `exec` or through `prepare` and `step`, and returns the SqlError
// text, or "<finished>" if it ever ended.
std::string cut_off_text(db::Connection& connection, bool as_exec) {
  try {
    if (as_exec) {
      connection.exec(kEndless);
    } else {
      connection.prepare(kEndless).step();
    }
  } catch (const db::SqlError& error) {
    return error.what();
  }
  return "<finished>";
}

// A step past the limit, or any statement once the stop is due, ends with a text saying why; the
// connection serves the next statement as before.
TEST(BoundedStatements, AreCutOffPastTheStepLimitOrOnceStoppedAndSayWhy) {
  testing::TempDir dir;
  const std::string path = (dir / "db.sqlite").string();
  db::Connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).exec("CREATE TABLE t (x)");
  StopSignal never;
  StopSignal stopped;
  stopped.request();
  struct Case {
    const char* label;
    StatementBounds bounds;
    std::string text;
  };
  const Case cases[] = {
      {"past the step limit",
       {&never, std::chrono::milliseconds(300)},
       "Die Datenbankanweisung wurde abgebrochen, weil sie länger als 1 Sekunde lief (endet ein Trigger nie?)."},
      {"once stopped",
       {&stopped, kNoStepLimit},
       "Die Datenbankanweisung wurde abgebrochen, weil das Programm beendet wird."},
      {"once stopped, for the page", {&stopped, kNoStepLimit, false}, "interrupted"},
  };
  for (const auto& c : cases) {
    for (bool as_exec : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (as_exec ? " (exec)" : " (step)"));
      // A new connection for each case and each way of running; the insert after the cut-off
      // proves it still serves statements.
      db::Connection connection = open_database_connection(path, c.bounds);
      EXPECT_EQ(cut_off_text(connection, as_exec), c.text);
      connection.exec("INSERT INTO t VALUES (1)");
    }
  }
}

// The host's own statements over a whole collection may take one step of minutes; a statement prepared
// before the wider limit keeps to whatever limit is in force when it steps, and the limit comes back.
TEST(BoundedStatements, BulkStatementsMayRunPastTheCommandsStepLimitAndTheLimitComesBack) {
  testing::TempDir dir;
  const std::string path = (dir / "db.sqlite").string();
  db::Connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).exec("CREATE TABLE t (x)");
  StopSignal never;
  db::Connection connection = open_database_connection(path, {&never, std::chrono::milliseconds(50)});
  // A few hundred ms of work in one step on a quiet machine, several times the limit.
  constexpr const char* kLong =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) SELECT count(*) FROM n";
  // Prepared before the bulk scope and stepped inside it, this statement finishes, so the limit in
  // force at step time is what counts.
  db::Statement prepared = connection.prepare(kLong);
  // The 50 ms limit is in force here, so the same query is cut off.
  EXPECT_THROW(connection.prepare(kLong).step(), db::SqlError);
  {
    // Only while `bulk` is in scope may a step run past the limit; once it leaves scope, the
    // endless query is cut off again.
    const db::Connection::BulkStatements bulk(connection);
    EXPECT_TRUE(connection.prepare(kLong).step());
    EXPECT_TRUE(prepared.step());
  }
  EXPECT_EQ(cut_off_text(connection, true),
            "Die Datenbankanweisung wurde abgebrochen, weil sie länger als 1 Sekunde lief (endet ein Trigger nie?).");
  // A connection with no step limit also accepts BulkStatements and runs the long query.
  db::Connection unbounded = open_database_connection(path, {&never, kNoStepLimit});
  const db::Connection::BulkStatements bulk(unbounded);
  EXPECT_TRUE(unbounded.prepare(kLong).step());
}

}  // namespace
}  // namespace tz
