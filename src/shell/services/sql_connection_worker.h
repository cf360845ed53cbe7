#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/stop_signal.h"
#include "common/work_queue.h"
#include "database/database_file.h"
#include "database/sqlite.h"

namespace tz::shell {

// Owns one SQLite connection and the one thread that uses it.
class SqlConnectionWorker {
 public:
  // The connection, or null when it could not be opened.
  using Job = std::function<void(db::Connection* connection)>;

  // Runs on the worker thread before the database is opened; what it throws fails the open.
  using BeforeOpen = std::function<void(const std::string& path)>;

  // Opens the database on the worker thread; the first job sees the open result. `path` is where the
  // file lies, for `before_open`.
  SqlConnectionWorker(std::shared_ptr<const db::DatabaseFile> file, std::string path, BeforeOpen before_open = {});

  // Dropping the worker runs every job posted before, then closes the connection and joins.
  void post(Job job);
  const std::string& open_error() const { return open_error_; }
  // True once opening has failed; such a worker holds no connection and is replaced on the next load.
  bool failed() const { return failed_; }
  // True once the connection is open (and `before_open` has finished with the file).
  bool opened() const { return opened_; }
  // Interrupts the running statement and the ones still queued once the grace has passed.
  void stop_statements() { stop_.request(); }

 private:
  std::optional<db::Connection> open();

  std::shared_ptr<const db::DatabaseFile> file_;
  std::string path_;
  BeforeOpen before_open_;
  std::string open_error_;
  std::atomic<bool> failed_{false};
  std::atomic<bool> opened_{false};
  StopSignal stop_;
  // Last: its thread opens the connection with what is above, from the constructor on.
  WorkQueue<std::optional<db::Connection>> queue_;
};

}  // namespace tz::shell
