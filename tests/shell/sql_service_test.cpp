#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "database/sqlite.h"
#include "shell/shell_fixture.h"

namespace tz::testing {
namespace {

class SqlServiceTest : public ::testing::Test {
 protected:
  // Returns the parsed rows of a successful answer. The other helpers return the raw response so a
  // test can check its status or error text.
  Json select(const std::string& query, Json values = Json::array()) {
    return expect_ok(shell.call("plugin:sql|select", {{"db", db}, {"query", query}, {"values", values}}));
  }
  tz::IpcResponse background_select(const std::string& query, Json values = Json::array()) {
    return shell.call("plugin:sql|select", {{"db", db}, {"query", query}, {"values", values}, {"background", true}});
  }
  // Sent, not waited for: once this returns the read is queued on the readers.
  std::future<tz::IpcResponse> send_background_select(const std::string& query) {
    return shell.send("plugin:sql|select",
                      {{"db", db}, {"query", query}, {"values", Json::array()}, {"background", true}});
  }
  tz::IpcResponse execute(const std::string& query, Json values = Json::array()) {
    return shell.call("plugin:sql|execute", {{"db", db}, {"query", query}, {"values", values}});
  }

  // A successful load answers with the same db string it was given.
  void SetUp() override { ASSERT_EQ(expect_ok(shell.call("plugin:sql|load", {{"db", db}})), db); }

  ShellFixture shell;
  std::string db = "sqlite:tavori-learn.db";
};

TEST_F(SqlServiceTest, ARelativeDatabaseIsCreatedInTheConfigurationFolder) {
  EXPECT_TRUE(std::filesystem::exists(shell.dir() / "config/tavori-learn.db"));
  // Both settings come from the service's own connection setup, not from the file.
  EXPECT_EQ(select("PRAGMA foreign_keys")[0]["foreign_keys"], 1);
  EXPECT_EQ(select("PRAGMA journal_mode")[0]["journal_mode"], "wal");
}

TEST_F(SqlServiceTest, BindsNumberedParametersByNumberAndBareOnesByPosition) {
  struct Case {
    const char* query;
    Json values;
    Json expected;
  };
  const Case cases[] = {
      {"SELECT $2 AS a, $1 AS b", {"one", "two"}, {{"a", "two"}, {"b", "one"}}},
      {"SELECT ? AS a, ? AS b", {"one", "two"}, {{"a", "one"}, {"b", "two"}}},
      {"SELECT $1 AS a, $1 AS b, ?2 AS c", {7, 8}, {{"a", 7}, {"b", 7}, {"c", 8}}},
  };
  for (const auto& c : cases) EXPECT_EQ(select(c.query, c.values)[0], c.expected) << c.query;
  // Only one value is given, so $3 has nothing to bind, and the error names the parameter.
  EXPECT_NE(expect_error(execute("SELECT $3", {1})).find("Parameter 3"), std::string::npos);
}

TEST_F(SqlServiceTest, MapsStorageTypesToJsonAndKeepsColumnOrder) {
  // true is bound as 1 and an empty object as its JSON text. The dump below also shows that keys
  // keep the query's column order rather than being sorted.
  Json row = select("SELECT 1 AS z, 2.5 AS y, 'text' AS x, NULL AS w, $1 AS v, $2 AS u", {true, Json::object()})[0];
  EXPECT_EQ(row.dump(), R"({"z":1,"y":2.5,"x":"text","w":null,"v":1,"u":"{}"})");
  ASSERT_EQ(execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)").status, 200);
  // The first insert into an empty table gets id 1.
  EXPECT_EQ(expect_ok(execute("INSERT INTO t (name) VALUES ($1)", {"a"})),
            Json({{"rowsAffected", 1}, {"lastInsertId", 1}}));
}

TEST_F(SqlServiceTest, RefusesMoreThanOneStatementAndAttachingOtherFiles) {
  EXPECT_NE(expect_error(execute("CREATE TABLE a (x); DROP TABLE a")).find("eine SQL-Anweisung"), std::string::npos);
  // The two statements were refused before either ran, so table a was never created.
  EXPECT_TRUE(select("SELECT name FROM sqlite_master WHERE name = 'a'").empty());
  std::string other = (shell.dir() / "other.db").string();
  EXPECT_NE(expect_error(execute("ATTACH DATABASE $1 AS other", {other})).find("not authorized"), std::string::npos);
  // Refusing ATTACH also keeps the file from being created.
  EXPECT_FALSE(std::filesystem::exists(other));
  EXPECT_EQ(select("SELECT 1 AS ok; ")[0]["ok"], 1);  // a trailing separator is still one statement
}

TEST_F(SqlServiceTest, RefusesWhatReachesNativeMemoryCodeOrOtherFilesAndKeepsThePagesOwnStatements) {
  ASSERT_EQ(execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)").status, 200);
  struct Case {
    const char* query;
    const char* error;  // empty when the statement runs
  };
  const Case cases[] = {
      {"SELECT fts3_tokenizer('simple') AS p", "not authorized"},
      {"SELECT fts3_tokenizer('evil', x'4141414141414141')", "not authorized"},
      {"CREATE VIRTUAL TABLE v USING fts3(a, tokenize=simple)", "not authorized"},
      {"CREATE VIRTUAL TABLE r USING rtree(id, x0, x1)", "not authorized"},
      {"CREATE VIRTUAL TABLE f USING fts5(a)", "not authorized"},
      {"SELECT load_extension('/lib/x86_64-linux-gnu/libc.so.6')", "not authorized"},
      {"SELECT rtreenode(2, x'000100000000000000010000000000000000')", "not authorized"},
      {"PRAGMA temp_store_directory = '/tmp'", "not authorized"},
      {"PRAGMA journal_mode = OFF", "not authorized"},
      {"PRAGMA mmap_size = 268435456", "not authorized"},
      {"PRAGMA writable_schema = ON", "not authorized"},
      {"PRAGMA hard_heap_limit = 1", "not authorized"},
      {"SELECT length(zeroblob(1000000000)) AS n", "too big"},
      {"SELECT length(randomblob(100000000)) AS n", "too big"},
      // What the page and its tests run.
      {"PRAGMA foreign_keys = ON", ""},
      {"PRAGMA foreign_keys", ""},
      {"PRAGMA integrity_check", ""},
      {"PRAGMA table_info(t)", ""},
      {"PRAGMA journal_mode", ""},
      {"SELECT name FROM pragma_table_info('t') ORDER BY cid", ""},
      {"SELECT f.\"table\" FROM sqlite_master m, pragma_foreign_key_list(m.name) f", ""},
      {"SELECT value FROM json_each('[1,2]')", ""},
      {"SELECT upper('a') || printf('%d', 5) || datetime('now') AS x", ""},
  };
  // Each case runs through execute. A refusal must contain the case's error text, and the response
  // body is printed when it does not.
  for (const auto& c : cases) {
    auto response = execute(c.query);
    if (*c.error == 0) {
      EXPECT_EQ(response.status, 200) << c.query << ": " << response.body;
    } else {
      EXPECT_NE(expect_error(response).find(c.error), std::string::npos) << c.query << ": " << response.body;
    }
  }
  // The host that was asked all of the above still answers.
  EXPECT_EQ(select("SELECT 1 AS ok")[0]["ok"], 1);
  // No refused statement left a table behind, including the shadow tables a virtual table would
  // create.
  EXPECT_TRUE(select("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 't'").empty());
}

TEST_F(SqlServiceTest, ATransactionRequestWritesAllOfItsStatementsOrNoneAndRefusesWhatExecuteRefuses) {
  ASSERT_EQ(execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL)").status, 200);
  auto run = [&](Json statements) {
    return shell.call("plugin:sql|execute_transaction", {{"db", db}, {"statements", std::move(statements)}});
  };
  const Json first = {{"query", "INSERT INTO t (name) VALUES ($1)"}, {"values", Json::array({"first"})}};
  struct Case {
    Json second;
    const char* error;
  };
  const Case cases[] = {
      {{{"query", "INSERT INTO t (name) VALUES (NULL)"}}, "NOT NULL"},
      {{{"query", "INSERT INTO t (name) VALUES ($3)"}, {"values", Json::array({"x"})}}, "Parameter 3"},
      {{{"query", "INSERT INTO t (name) VALUES ('a'); DROP TABLE t"}}, "nur eine SQL-Anweisung"},
      {{{"query", "ATTACH DATABASE 'other.db' AS other"}}, "not authorized"},
      {{{"query", "CREATE VIRTUAL TABLE f USING fts5(a)"}}, "not authorized"},
      {{{"query", "PRAGMA writable_schema = ON"}}, "not authorized"},
      {{{"query", "INSERT INTO t (name) VALUES (zeroblob(1000000000))"}}, "too big"},
      {{{"query", "SELECT name FROM t"}}, "nur schreibende Anweisungen"},
      {{{"query", "COMMIT"}}, "nur schreibende Anweisungen"},
      {{{"query", "SAVEPOINT s"}}, "nur schreibende Anweisungen"},
      {{{"values", Json::array()}}, "query-Text"},
  };
  for (const auto& c : cases) {
    // Each request pairs a valid insert with a second statement that fails. The insert must be
    // rolled back too, so t stays empty after every case.
    auto response = run({first, c.second});
    EXPECT_NE(expect_error(response).find(c.error), std::string::npos) << c.second.dump() << ": " << response.body;
    EXPECT_TRUE(select("SELECT name FROM t").empty()) << c.second.dump();
  }
  // An empty array, an object and a bare string are all refused with the same message.
  for (const Json& statements : {Json::array(), Json::object(), Json("INSERT INTO t (name) VALUES ('a')")})
    EXPECT_NE(expect_error(run(statements)).find("nicht leere Liste"), std::string::npos) << statements.dump();

  // No refused request left its transaction open: the next one begins and commits its own.
  Json second = {{"query", "UPDATE t SET name = $1 WHERE id = $2"}, {"values", Json::array({"second", 1})}};
  // The update leaves lastInsertId at 1, the value from the insert before it.
  EXPECT_EQ(expect_ok(run({first, second})),
            Json::array({{{"rowsAffected", 1}, {"lastInsertId", 1}}, {{"rowsAffected", 1}, {"lastInsertId", 1}}}));
  EXPECT_EQ(select("SELECT id, name FROM t"), Json::array({{{"id", 1}, {"name", "second"}}}));
  // BEGIN fails inside an open transaction, so its success shows that no request above left one
  // open; ROLLBACK then ends it.
  EXPECT_EQ(execute("BEGIN").status, 200);
  EXPECT_EQ(execute("ROLLBACK").status, 200);
}

TEST_F(SqlServiceTest, LoadsOnlyDatabasesInsideTheScopeAndCreatesNothingElsewhere) {
  namespace fs = std::filesystem;
  const auto& dir = shell.dir();
  fs::create_directories(dir / "outside");
  fs::create_directories(dir / "custom");
  fs::create_directories(dir / "data");
  // The link sits inside the config folder but points outside it; loading through it must not
  // create the target.
  fs::create_symlink(dir / "outside/linked.db", dir / "config/dangling.db");
  struct Case {
    std::string db;
    bool loads;
    fs::path file;  // where the database would be created
  };
  // Each case gives the db string, whether it loads, and where the file would appear. A refused
  // load must leave that file absent and answer with the refusal text.
  const Case cases[] = {
      {"sqlite:../../x.db", false, dir.path().parent_path() / "x.db"},
      {"sqlite:../outside/up.db", false, dir / "outside/up.db"},
      {"sqlite:" + (dir / "outside/abs.db").string(), false, dir / "outside/abs.db"},
      {"sqlite:dangling.db", false, dir / "outside/linked.db"},
      {std::string("sqlite:nul\0.db", 14), false, dir / "config/nul"},
      {"sqlite:" + (dir / "custom/TAVORI Zirer/tavori-learn.db").string(), false,
       dir / "custom/TAVORI Zirer/tavori-learn.db"},
      {"sqlite:" + (dir / "data/inside.db").string(), true, dir / "data/inside.db"},
      {"sqlite:sub/../second.db", true, dir / "config/second.db"},
  };
  for (const auto& c : cases) {
    auto response = shell.call("plugin:sql|load", {{"db", c.db}});
    EXPECT_EQ(response.status == 200, c.loads) << c.db << ": " << response.body;
    EXPECT_EQ(fs::exists(c.file), c.loads) << c.db;
    if (!c.loads) {
      EXPECT_NE(response.body.find("Zugriff verweigert"), std::string::npos) << response.body;
    }
  }
  // A custom data root the user picked becomes reachable.
  fs::create_directories(dir / "custom/TAVORI Zirer");
  // The dialog answers with the custom folder, and opening it as a recursive directory grants it
  // along with its subfolders.
  shell.dialogs().next_open = {(dir / "custom").string()};
  expect_ok(shell.call("plugin:dialog|open", {{"directory", true}, {"recursive", true}}));
  const std::string custom = "sqlite:" + (dir / "custom/TAVORI Zirer/tavori-learn.db").string();
  EXPECT_EQ(expect_ok(shell.call("plugin:sql|load", {{"db", custom}})), custom);
}

TEST_F(SqlServiceTest, CloseEndsTheConnectionAndALaterLoadOpensItAgain) {
  ASSERT_EQ(execute("CREATE TABLE kept (x)").status, 200);
  EXPECT_EQ(expect_ok(shell.call("plugin:sql|close", Json::object())), true);
  // After close, requests for that database are refused until it is loaded again.
  EXPECT_NE(expect_error(execute("SELECT 1")).find("nicht geladen"), std::string::npos);
  // Closed for real: the write-ahead log was folded back into the file.
  EXPECT_FALSE(std::filesystem::exists(shell.dir() / "config/tavori-learn.db-wal"));
  expect_ok(shell.call("plugin:sql|load", {{"db", db}}));
  // The table written before the close is still there.
  EXPECT_EQ(select("SELECT count(*) AS n FROM sqlite_master WHERE name = 'kept'")[0]["n"], 1);
}

TEST_F(SqlServiceTest, ShuttingTheServicesDownFinishesTheClosesAlreadyAsked) {
  ASSERT_EQ(execute("CREATE TABLE kept (x)").status, 200);
  auto closed = shell.send("plugin:sql|close", Json::object());
  // start() tears down the services the close was sent to while the close may still be pending.
  shell.start();
  // Answered by the time the old services are gone, with every connection of the file closed.
  ASSERT_EQ(closed.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(expect_ok(closed.get()), true);
  EXPECT_FALSE(std::filesystem::exists(shell.dir() / "config/tavori-learn.db-wal"));
}

// About a second of work for SQLite, and nothing to wait for: it ends on its own.
constexpr const char* kLongRead =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000000) SELECT count(*) AS n FROM c";

// Far more work than any machine does while the short reads below run; the close interrupts it.
constexpr const char* kEndlessRead =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4000000000) SELECT count(*) AS n FROM c";

TEST_F(SqlServiceTest, BackgroundReadsRunBesideEachOtherAndBesideTheMainConnectionAndSeeWhatIsCommitted) {
  ASSERT_EQ(execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)").status, 200);
  ASSERT_EQ(execute("INSERT INTO t (name) VALUES ('committed')").status, 200);
  // Both are queued ahead of the reads below, which find the readers they took busy and get readers of their own.
  auto long_read = send_background_select(kEndlessRead);
  auto second_long_read = send_background_select(kEndlessRead);
  // This is answered while both endless reads are still running.
  EXPECT_EQ(expect_ok(background_select("SELECT name FROM t"))[0]["name"], "committed");
  EXPECT_EQ(select("SELECT count(*) AS n FROM t")[0]["n"], 1);
  ASSERT_EQ(execute("INSERT INTO t (name) VALUES ('later')").status, 200);
  // The reader sees the row committed through the main connection just before, so reads are not
  // held on an older snapshot.
  EXPECT_EQ(expect_ok(background_select("SELECT count(*) AS n FROM t"))[0]["n"], 2);
  EXPECT_EQ(long_read.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  EXPECT_EQ(second_long_read.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  // Closing is what ends both endless reads; their answers come back as interrupted.
  EXPECT_EQ(expect_ok(shell.call("plugin:sql|close", Json::object())), true);
  ASSERT_EQ(long_read.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  ASSERT_EQ(second_long_read.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(long_read.get().body, "interrupted");
  EXPECT_EQ(second_long_read.get().body, "interrupted");
}

TEST_F(SqlServiceTest, BackgroundReadsRefuseEveryChangeAndKeepThePageHardening) {
  ASSERT_EQ(execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)").status, 200);
  struct Case {
    const char* query;
    const char* error;
  };
  const Case cases[] = {
      {"INSERT INTO t (name) VALUES ('x')", "nur lesen"},
      {"INSERT INTO t (name) VALUES ('x') RETURNING id", "nur lesen"},
      {"DELETE FROM t", "nur lesen"},
      {"CREATE TEMP TABLE scratch (x)", "nur lesen"},
      {"BEGIN", "nur lesen"},
      {"PRAGMA foreign_keys = OFF", "not authorized"},
      {"SELECT load_extension('/lib/x86_64-linux-gnu/libc.so.6')", "not authorized"},
      {"SELECT fts3_tokenizer('simple') AS p", "not authorized"},
      {"PRAGMA journal_mode = OFF", "not authorized"},
      {"SELECT length(zeroblob(1000000000)) AS n", "too big"},
      {"SELECT 1 AS a; SELECT 2 AS b", "eine SQL-Anweisung"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(expect_error(background_select(c.query)).find(c.error), std::string::npos) << c.query;
  }
  std::string other = (shell.dir() / "other.db").string();
  EXPECT_NE(expect_error(background_select("ATTACH DATABASE $1 AS other", {other})).find("not authorized"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(other));
  // background must be a real boolean, so the string "yes" is refused.
  auto flag = shell.call("plugin:sql|select", {{"db", db}, {"query", "SELECT 1"}, {"background", "yes"}});
  EXPECT_NE(expect_error(flag).find("expected a boolean"), std::string::npos);
  // Nothing changed, and the readers still answer the page's own reads.
  EXPECT_EQ(expect_ok(background_select("SELECT count(*) AS n FROM t"))[0]["n"], 0);
  // Readers also run with foreign keys on, like the main connection.
  EXPECT_EQ(expect_ok(background_select("PRAGMA foreign_keys"))[0]["foreign_keys"], 1);
  EXPECT_EQ(expect_ok(background_select("SELECT name FROM pragma_table_info('t') ORDER BY cid"))[1]["name"], "name");
}

TEST_F(SqlServiceTest, CloseAlsoClosesTheReadersSoTheFileCanBeReplacedAndOpenedAgain) {
  namespace fs = std::filesystem;
  ASSERT_EQ(execute("CREATE TABLE old_table (x)").status, 200);
  auto long_read = send_background_select(kLongRead);
  EXPECT_EQ(expect_ok(background_select("SELECT count(*) AS n FROM old_table"))[0]["n"], 0);
  EXPECT_EQ(expect_ok(shell.call("plugin:sql|close", Json::object())), true);
  // A read sent before the close has ended by then: finished, or interrupted once it ran past the close's
  // grace. After it no connection to the file is left, so the last one folded the write-ahead log back.
  ASSERT_EQ(long_read.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  tz::IpcResponse read = long_read.get();
  // The outcome depends on machine speed: 5,000,000 counted if the read finished in time,
  // interrupted if it did not.
  EXPECT_TRUE(read.body == R"([{"n":5000000}])" || read.body == "interrupted") << read.body;
  const fs::path file = shell.dir() / "config/tavori-learn.db";
  EXPECT_FALSE(fs::exists(file.string() + "-wal"));
  // The file is removed and rebuilt while the service holds no connection to it.
  fs::remove(file);
  {
    db::Connection replacement(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    replacement.exec("CREATE TABLE new_table (x); INSERT INTO new_table VALUES (1)");
  }
  expect_ok(shell.call("plugin:sql|load", {{"db", db}}));
  // The readers open the new file: the new table is found and the old one is gone, so no reader
  // kept a connection to the removed file.
  EXPECT_EQ(expect_ok(background_select("SELECT count(*) AS n FROM new_table"))[0]["n"], 1);
  EXPECT_NE(expect_error(background_select("SELECT * FROM old_table")).find("no such table"), std::string::npos);
}

// An answer is built within its limit: rows of long texts are refused once they pass it, and blobs
// count at the size of their encoding as arrays of numbers, which is how they reach the page.
TEST_F(SqlServiceTest, AnswersAreRefusedOnceTheirEncodedRowsPassTheLimitAndTheConnectionServesOnAfterwards) {
  const std::string refusal = "Die Zeilen dieser Abfrage wären größer als 256 MiB";
  constexpr int kMegabytes30 = 30'000'000;
  struct Case {
    const char* label;
    std::string query;
    bool refused;
  };
  // 20 rows of 30 MB text come to 600 MB. Three random blobs at about 110 MB each are near 330 MB,
  // and two zero blobs at 60 MB each are 120 MB, so only the last fits under the 256 MiB limit.
  const Case cases[] = {
      {"twenty rows of 30 MB texts",
       "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 20) SELECT i, printf('%.*c', " +
           std::to_string(kMegabytes30) + ", 'x') AS text FROM r",
       true},
      {"three 30 MB random blobs, each about 110 MB as numbers",
       "SELECT randomblob(" + std::to_string(kMegabytes30) + ") AS a, randomblob(" + std::to_string(kMegabytes30) +
           ") AS b, randomblob(" + std::to_string(kMegabytes30) + ") AS c",
       true},
      {"two 30 MB blobs of zeros, 60 MB each as numbers",
       "SELECT zeroblob(" + std::to_string(kMegabytes30) + ") AS a, zeroblob(" + std::to_string(kMegabytes30) +
           ") AS b",
       false},
  };
  for (const auto& c : cases) {
    tz::IpcResponse response =
        shell.call("plugin:sql|select", {{"db", db}, {"query", c.query}, {"values", Json::array()}});
    if (c.refused) {
      EXPECT_EQ(response.status, 400) << c.label;
      EXPECT_TRUE(response.body.starts_with(refusal)) << c.label << ": " << response.body.substr(0, 200);
      continue;
    }
    // Not parsed here: as a tree the numbers would take far more than the text.
    ASSERT_EQ(response.status, 200) << c.label << ": " << response.body.substr(0, 200);
    // 30,000,000 zeros joined by commas take 2 × 30,000,000 − 1 characters. The commas go at the
    // odd indices, giving "0,0,…,0".
    std::string zeros(2 * kMegabytes30 - 1, '0');
    for (std::size_t i = 1; i < zeros.size(); i += 2) zeros[i] = ',';
    EXPECT_TRUE(response.body == "[{\"a\":[" + zeros + "],\"b\":[" + zeros + "]}]") << c.label;
  }
  // After the refusals, the same connection still answers, and blobs still come back as arrays of
  // byte values.
  EXPECT_EQ(select("SELECT x'00ff10' AS bytes")[0]["bytes"], Json({0, 255, 16}));
}

// What a page could send to keep a connection busy for good.
constexpr const char* kRunaway = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c";
constexpr auto kGenerous = std::chrono::seconds(30);

TEST_F(SqlServiceTest, CloseInterruptsRunawayStatementsOnTheMainConnectionAndTheReaders) {
  ASSERT_EQ(execute("CREATE TABLE t (v INTEGER)").status, 200);
  Json runaway = {{"db", db}, {"query", kRunaway}, {"values", Json::array()}};
  // The same runaway query goes once to the main connection and, with background set, once to a
  // reader.
  auto on_main = shell.send("plugin:sql|select", runaway);
  runaway["background"] = true;
  auto on_reader = shell.send("plugin:sql|select", runaway);
  // Queued behind the runaway statement: it is made, or interrupted too; it never keeps the close waiting.
  auto queued_write =
      shell.send("plugin:sql|execute", {{"db", db}, {"query", "INSERT INTO t VALUES (1)"}, {"values", Json::array()}});
  // The close is sent while both runaway statements are still running.
  auto closed = shell.send("plugin:sql|close", {{"db", db}});
  ASSERT_EQ(closed.wait_for(kGenerous), std::future_status::ready) << "close waited on the runaway statements";
  EXPECT_EQ(expect_ok(closed.get()), true);
  for (auto* statement : {&on_main, &on_reader}) {
    ASSERT_EQ(statement->wait_for(kGenerous), std::future_status::ready);
    EXPECT_EQ(expect_error(statement->get()), "interrupted");
  }
  tz::IpcResponse write = queued_write.get();
  ASSERT_EQ(expect_ok(shell.call("plugin:sql|load", {{"db", db}})), db);
  // The queued write either ran before the interrupt or was refused. The table holds its row
  // exactly when the write answered 200.
  EXPECT_EQ(select("SELECT count(*) AS n FROM t")[0]["n"], write.status == 200 ? 1 : 0) << write.body;
  EXPECT_EQ(select("SELECT 1 AS one")[0]["one"], 1);
}

TEST_F(SqlServiceTest, ShuttingTheServicesDownInterruptsRunawayStatements) {
  Json runaway = {{"db", db}, {"query", kRunaway}, {"values", Json::array()}};
  auto on_main = shell.send("plugin:sql|select", runaway);
  runaway["background"] = true;
  auto on_reader = shell.send("plugin:sql|select", runaway);
  // start() runs on another thread, so a shutdown that hangs shows up as a timeout instead of
  // hanging the test.
  auto restarted = std::async(std::launch::async, [&] { shell.start(); });
  ASSERT_EQ(restarted.wait_for(kGenerous), std::future_status::ready) << "shutting down waited on a runaway statement";
  for (auto* statement : {&on_main, &on_reader}) {
    ASSERT_EQ(statement->wait_for(kGenerous), std::future_status::ready);
    EXPECT_EQ(expect_error(statement->get()), "interrupted");
  }
}
}  // namespace
}  // namespace tz::testing
