/*
 * Compares how much page cache a connection fills when it reads a whole table, on its own and as a
 * reader of SqlReaderPool. The helper writes 1000 random 1000-byte blobs into a WAL database. It
 * then sums their lengths either on a plain read-only connection or in a job on a one-reader pool.
 * It returns SQLITE_DBSTATUS_CACHE_USED as reported after that read.
 */
#include "shell/services/sql_reader_pool.h"

#include <gtest/gtest.h>

#include <optional>

#include "database/sqlite.h"
#include "support/temp_dir.h"

namespace tz::testing {
namespace {

// The page cache a reader fills by reading every page of a table of about 1 MiB.
std::optional<int> cache_used_after_reading_a_table(bool mapped_by_the_pool) {
  TempDir dir;
  auto path = dir / "readers.db";
  {
    db::Connection writer(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    writer.exec("PRAGMA journal_mode=WAL");
    // The recursive CTE counts i from 0 to 999, giving 1000 rows of 1000 bytes, so the sum is
    // 1,000,000.
    writer.exec(
        "CREATE TABLE t (x BLOB); WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
        "INSERT INTO t SELECT randomblob(1000) FROM n");
  }
  std::optional<int> used;
  auto read_table = [&](db::Connection* connection) {
    ASSERT_NE(connection, nullptr);
    db::Statement sum = connection->prepare("SELECT sum(length(x)) FROM t");
    ASSERT_TRUE(sum.step());
    EXPECT_EQ(sum.integer_at(0), 1'000'000);
    int current = 0;
    int highest = 0;
    sqlite3_db_status(connection->handle(), SQLITE_DBSTATUS_CACHE_USED, &current, &highest, 0);
    // Only the current value is kept; highest is not used.
    used = current;
  };
  if (mapped_by_the_pool) {
    std::error_code error;
    shell::SqlReaderPool pool(std::make_shared<const db::DatabaseFile>(db::DatabaseFile::at(path.string(), error)), 1);
    // Dropping the pool runs the job first.
    pool.post(read_table);
  } else {
    db::Connection plain(path.string(), SQLITE_OPEN_READONLY);
    read_table(&plain);
  }
  return used;
}

TEST(SqlReaderPoolTest, AReaderReadsPagesThroughTheMappedFileInsteadOfCopyingThemIntoItsCache) {
  auto plain = cache_used_after_reading_a_table(false);
  auto reader = cache_used_after_reading_a_table(true);
  ASSERT_TRUE(plain.has_value());
  ASSERT_TRUE(reader.has_value());
  // A plain read copies nearly all of the roughly 1 MB into its cache. A pool reader must stay
  // under a quarter of that.
  EXPECT_GT(*plain, 900'000);
  EXPECT_LT(*reader, *plain / 4);
}

}  // namespace
}  // namespace tz::testing
