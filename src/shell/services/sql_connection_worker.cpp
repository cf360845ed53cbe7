#include "shell/services/sql_connection_worker.h"

#include <exception>

#include "shell/services/sql_policy.h"

namespace tz::shell {
namespace {

// Read pages come straight from the mapped file, as on the readers. A write that reaches all over the indexes
// (a deletion of a large deck, a card import of thousands of cards with random ids) dirties far more pages than
// SQLite's default 2 MiB cache holds; they spilled to the log and were read back again and again. The cache
// fills only as far as the page reads and writes.
constexpr char kMapDatabaseFile[] = "PRAGMA mmap_size=8589934592";
constexpr char kWriterCache[] = "PRAGMA cache_size=-65536";

}  // namespace

SqlConnectionWorker::SqlConnectionWorker(std::shared_ptr<const db::DatabaseFile> file, std::string path,
                                         BeforeOpen before_open)
    : file_(std::move(file)),
      path_(std::move(path)),
      before_open_(std::move(before_open)),
      queue_(1, [this] { return open(); }) {}

std::optional<db::Connection> SqlConnectionWorker::open() {
  std::optional<db::Connection> connection;
  try {
    if (before_open_) before_open_(path_);
  } catch (const std::exception& error) {
    open_error_ = error.what();
    failed_ = true;
    return connection;
  }
  try {
    // The service created the file beneath its root; SQLite opens it and its sidecars beneath its folder.
    connection.emplace(file_->open(SQLITE_OPEN_READWRITE));
    // Before the page's policy, which refuses these pragmas.
    connection->exec(kMapDatabaseFile);
    connection->exec(kWriterCache);
    configure_page_connection(*connection);
    // The page's statements may run as long as they need, until its connection closes.
    connection->bound_statements({&stop_, kNoStepLimit, false});
    opened_ = true;
  } catch (const db::SqlError& error) {
    open_error_ = db::explained(error, *file_, path_);
    connection.reset();
    failed_ = true;
  } catch (const std::exception& error) {
    open_error_ = error.what();
    connection.reset();
    failed_ = true;
  }
  return connection;
}

void SqlConnectionWorker::post(Job job) {
  queue_.post(
      [job = std::move(job)](std::optional<db::Connection>& connection) { job(connection ? &*connection : nullptr); });
}

}  // namespace tz::shell
