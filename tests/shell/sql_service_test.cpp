#include <gtest/gtest.h>

#include <filesystem>

#include "shell/shell_fixture.h"

namespace tz::testing {
namespace {

class SqlServiceTest : public ::testing::Test {
 protected:
  Json select(const std::string& query, Json values = Json::array()) {
    return expect_ok(shell.call("plugin:sql|select", {{"db", db}, {"query", query}, {"values", values}}));
  }
  shell::IpcResponse execute(const std::string& query, Json values = Json::array()) {
    return shell.call("plugin:sql|execute", {{"db", db}, {"query", query}, {"values", values}});
  }

  void SetUp() override { ASSERT_EQ(expect_ok(shell.call("plugin:sql|load", {{"db", db}})), db); }

  ShellFixture shell;
  std::string db = "sqlite:tavori-learn.db";
};

TEST_F(SqlServiceTest, ARelativeDatabaseIsCreatedInTheConfigurationFolder) {
  EXPECT_TRUE(std::filesystem::exists(shell.dir() / "config/tavori-learn.db"));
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
  EXPECT_NE(expect_error(execute("SELECT $3", {1})).find("parameter 3"), std::string::npos);
}

TEST_F(SqlServiceTest, MapsStorageTypesToJsonAndKeepsColumnOrder) {
  Json row = select("SELECT 1 AS z, 2.5 AS y, 'text' AS x, NULL AS w, $1 AS v, $2 AS u", {true, Json::object()})[0];
  EXPECT_EQ(row.dump(), R"({"z":1,"y":2.5,"x":"text","w":null,"v":1,"u":"{}"})");
  ASSERT_EQ(execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)").status, 200);
  EXPECT_EQ(expect_ok(execute("INSERT INTO t (name) VALUES ($1)", {"a"})), Json({{"rowsAffected", 1}, {"lastInsertId", 1}}));
}

TEST_F(SqlServiceTest, RefusesMoreThanOneStatementAndAttachingOtherFiles) {
  EXPECT_NE(expect_error(execute("CREATE TABLE a (x); DROP TABLE a")).find("one SQL statement"), std::string::npos);
  EXPECT_TRUE(select("SELECT name FROM sqlite_master WHERE name = 'a'").empty());
  std::string other = (shell.dir() / "other.db").string();
  EXPECT_NE(expect_error(execute("ATTACH DATABASE $1 AS other", {other})).find("not authorized"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(other));
  EXPECT_EQ(select("SELECT 1 AS ok; ")[0]["ok"], 1);  // a trailing separator is still one statement
}

TEST_F(SqlServiceTest, CloseEndsTheConnectionAndALaterLoadOpensItAgain) {
  ASSERT_EQ(execute("CREATE TABLE kept (x)").status, 200);
  EXPECT_EQ(expect_ok(shell.call("plugin:sql|close", Json::object())), true);
  EXPECT_NE(expect_error(execute("SELECT 1")).find("not loaded"), std::string::npos);
  // Closed for real: the write-ahead log was folded back into the file.
  EXPECT_FALSE(std::filesystem::exists(shell.dir() / "config/tavori-learn.db-wal"));
  expect_ok(shell.call("plugin:sql|load", {{"db", db}}));
  EXPECT_EQ(select("SELECT count(*) AS n FROM sqlite_master WHERE name = 'kept'")[0]["n"], 1);
}

}  // namespace
}  // namespace tz::testing
