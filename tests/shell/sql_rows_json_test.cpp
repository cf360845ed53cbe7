#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "shell/services/sql_connection_worker.h"

namespace tz::shell {
namespace {

class SqlRowsJsonTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
  void TearDown() override { sqlite3_close(db_); }

  std::string through_text(const std::string& query) {
    db::Statement statement = prepare_single_statement(db_, query);
    return select_rows_json(db_, statement.handle());
  }

  std::string through_tree(const std::string& query) {
    db::Statement statement = prepare_single_statement(db_, query);
    return select_rows(db_, statement.handle()).dump(-1, ' ', false, Json::error_handler_t::replace);
  }

  sqlite3* db_ = nullptr;
};

TEST_F(SqlRowsJsonTest, WritesTheTextTheJsonTreeDumps) {
  const char* queries[] = {
      "SELECT 1 AS a, 2 AS a, 'x' AS b, 3 AS a",
      "SELECT -9223372036854775808 AS low, 9223372036854775807 AS high, 0 AS zero",
      "SELECT 0.1 AS r, 1e300 AS big, 9e999 AS inf, -9e999 AS ninf, -0.0 AS nz, 1.5e-7 AS small, 2.0 AS whole",
      "SELECT 'quote \" back \\ tab ' || char(9) || ' bell ' || char(7) || ' nul ' || char(0) || ' end' AS t",
      "SELECT 'Grüße 日本 🎉' AS u, CAST(x'ff41c3' AS TEXT) AS broken, '' AS empty",
      "SELECT x'00ff10' AS blob, x'' AS empty_blob, NULL AS absent",
      "SELECT 1 AS \"we\"\"ird\", 2 AS \"Ümlaut\"",
      "SELECT value AS v, key AS k FROM json_each('[1, 2.5, \"three\", null]')",
      "SELECT '{\"due\":\"2025-06-15T10:00:00.000Z\",\"path\":\"a\\\\b/c\"}' AS state, '~ ' AS edges",
      "SELECT 1 AS a WHERE 0",
  };
  for (const char* query : queries) {
    EXPECT_EQ(through_text(query), through_tree(query)) << query;
  }
}

}  // namespace
}  // namespace tz::shell
