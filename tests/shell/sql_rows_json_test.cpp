/*
 * Checks that select_rows_json writes exactly the text that a JSON tree of the same rows would
 * dump. column_value and select_rows build that tree straight from a statement. The fixture
 * prepares each query on an in-memory connection with prepare_single_statement and renders it both
 * ways. The queries cover repeated column names, integer extremes, infinite and signed-zero
 * floats, control and non-ASCII characters, blobs, NULL, quoted names, json_each output and a
 * query with no rows.
 */
#include "shell/services/sql_rows_json.h"

#include <gtest/gtest.h>

#include <string>

#include "common/json.h"
#include "database/sqlite.h"
#include "shell/services/sql_statement.h"

namespace tz::shell {
namespace {

Json column_value(const db::Statement& statement, int column) {
  switch (statement.column_type(column)) {
    case SQLITE_INTEGER:
      return statement.integer_at(column);
    case SQLITE_FLOAT:
      return statement.real_at(column);
    case SQLITE_TEXT:
      return std::string(statement.text_at(column));
    case SQLITE_BLOB: {
      Json bytes = Json::array();
      // Each blob byte becomes a number from 0 to 255. Casting through unsigned char stops bytes
      // above 127 from turning negative.
      for (char byte : statement.blob_at(column)) bytes.push_back(static_cast<unsigned char>(byte));
      return bytes;
    }
    default:
      // NULL, and any type not listed above, becomes JSON null.
      return nullptr;
  }
}

// The rows as a JSON tree, built the plain way: what the text writer has to match.
Json select_rows(db::Statement& statement) {
  Json rows = Json::array();
  while (statement.step()) {
    Json row = Json::object();
    for (int column = 0; column < statement.column_count(); ++column)
      row[std::string(statement.column_name(column))] = column_value(statement, column);
    rows.push_back(std::move(row));
  }
  return rows;
}

class SqlRowsJsonTest : public ::testing::Test {
 protected:
  std::string through_text(const std::string& query) {
    db::Statement statement = prepare_single_statement(connection_, query);
    // The statement is passed in unstepped; select_rows_json reads all the rows itself.
    return select_rows_json(statement);
  }

  std::string through_tree(const std::string& query) {
    db::Statement statement = prepare_single_statement(connection_, query);
    // Indent -1 gives compact text and ensure_ascii false keeps non-ASCII characters as they are.
    // The replace handler substitutes invalid UTF-8 instead of throwing.
    return select_rows(statement).dump(-1, ' ', false, Json::error_handler_t::replace);
  }

  db::Connection connection_{":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE};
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
    // A mismatch prints the query that caused it.
    EXPECT_EQ(through_text(query), through_tree(query)) << query;
  }
}

}  // namespace
}  // namespace tz::shell
