#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/stop_signal.h"
#include "common/work_queue.h"
#include "database/database_file.h"
#include "database/sqlite.h"

namespace tz::shell {

// Read-only connections to one database, each on a thread of its own, sharing one queue of jobs.
// A connection is opened when a job finds every existing one busy, up to `max_readers`.
class SqlReaderPool {
 public:
  // The connection, or null when it could not be opened.
  using Job = std::function<void(db::Connection* connection)>;

  SqlReaderPool(std::shared_ptr<const db::DatabaseFile> file, std::size_t max_readers);

  // Dropping the pool runs every job posted before, then closes every connection and joins.
  void post(Job job);
  // Interrupts what the readers run once the grace has passed (see StopSignal).
  void stop_statements() { stop_.request(); }

 private:
  std::optional<db::Connection> open_reader() const;

  std::shared_ptr<const db::DatabaseFile> file_;
  StopSignal stop_;
  // Last: its threads open their connections with what is above.
  WorkQueue<std::optional<db::Connection>> queue_;
};

}  // namespace tz::shell
