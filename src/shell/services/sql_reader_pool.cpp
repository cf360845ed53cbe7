#include "shell/services/sql_reader_pool.h"

#include <exception>

#include "shell/services/sql_policy.h"

namespace tz::shell {
namespace {

// Reads of a mapped file skip the copy into the connection's own page cache, and every reader shares the
// system's cached pages: counting a million index entries took 1 ms instead of 12.
constexpr sqlite3_int64 kMappedBytes = sqlite3_int64{1} << 30;

void map_database_file(db::Connection& connection) {
  sqlite3_int64 size = kMappedBytes;
  sqlite3_file_control(connection.handle(), "main", SQLITE_FCNTL_MMAP_SIZE, &size);
}

}  // namespace

SqlReaderPool::SqlReaderPool(std::string path, std::size_t max_readers)
    : path_(std::move(path)),
      queue_(
          max_readers, [this] { return open_reader(); }, ThreadStart::on_demand) {}

std::optional<db::Connection> SqlReaderPool::open_reader() const {
  std::optional<db::Connection> connection;
  try {
    connection.emplace(path_, SQLITE_OPEN_READONLY);
    configure_page_connection(*connection, true);
    stop_.watch(*connection);
    map_database_file(*connection);
  } catch (const std::exception&) {
    connection.reset();
  }
  return connection;
}

void SqlReaderPool::post(Job job) {
  queue_.post([this, job = std::move(job)](std::optional<db::Connection>& connection) {
    // A reader that could not open the file tries again at its next job.
    if (!connection) {
      std::optional<db::Connection> reopened = open_reader();
      if (reopened) connection.emplace(std::move(*reopened));
    }
    job(connection ? &*connection : nullptr);
  });
}

}  // namespace tz::shell
