#include "shell/services/sql_connection_worker.h"

#include <exception>

#include "shell/services/sql_policy.h"

namespace tz::shell {

SqlConnectionWorker::SqlConnectionWorker(std::string path, BeforeOpen before_open)
    : path_(std::move(path)), before_open_(std::move(before_open)), queue_(1, [this] { return open(); }) {}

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
    // The service created the file beneath its root; SQLite never creates it by the path's text.
    connection.emplace(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
    configure_page_connection(*connection);
    // The page's statements may run as long as they need, until its connection closes.
    connection->bound_statements({&stop_, kNoStepLimit, false});
    opened_ = true;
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
