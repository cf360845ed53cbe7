#include "shell/services/sql_reader_pool.h"

#include <exception>

#include "shell/services/sql_policy.h"

namespace tz::shell {
namespace {

// The pager reads pages straight from the mapped file, without copying them into the connection's small page
// cache, and every reader shares the system's cached pages. Only the pragma turns that on: the file control
// alone maps the file but the pager still copies every page, so counting a million index entries took 7 ms
// instead of 0.2. SQLite caps the size at what it was built with (2 GiB on Debian).
constexpr char kMapDatabaseFile[] = "PRAGMA mmap_size=8589934592";

}  // namespace

SqlReaderPool::SqlReaderPool(std::shared_ptr<const db::DatabaseFile> file, std::size_t max_readers)
    : file_(std::move(file)),
      queue_(
          max_readers, [this] { return open_reader(); }, ThreadStart::on_demand) {}

std::optional<db::Connection> SqlReaderPool::open_reader() const {
  std::optional<db::Connection> connection;
  try {
    connection.emplace(file_->open(SQLITE_OPEN_READONLY));
    // Before the page's policy, which refuses the pragma.
    connection->exec(kMapDatabaseFile);
    configure_page_connection(*connection, true);
    // The page's statements may run as long as they need, until its connection closes.
    connection->bound_statements({&stop_, kNoStepLimit, false});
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
