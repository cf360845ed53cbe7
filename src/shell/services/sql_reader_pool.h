#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/services/sql_connection_worker.h"

namespace tz::shell {

// Read-only connections to one database, each on a thread of its own, sharing one queue of jobs.
// A connection is opened when a job finds every existing one busy, up to `max_readers`.
class SqlReaderPool {
 public:
  // The connection, or null when it could not be opened.
  using Job = std::function<void(sqlite3* handle)>;

  SqlReaderPool(std::string path, std::size_t max_readers);
  ~SqlReaderPool();
  SqlReaderPool(const SqlReaderPool&) = delete;
  SqlReaderPool& operator=(const SqlReaderPool&) = delete;

  // Dropping the pool runs every job posted before, then closes every connection and joins.
  void post(Job job);
  // Interrupts what the readers run once the grace has passed (see StatementStop).
  void stop_statements() { stop_.request(); }

 private:
  void work();

  std::string path_;
  std::size_t max_readers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::size_t idle_ = 0;
  bool closing_ = false;
  std::vector<std::thread> threads_;
  StatementStop stop_;
};

}  // namespace tz::shell
