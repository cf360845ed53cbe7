#include "shell/services/sql_reader_pool.h"

#include <exception>
#include <optional>

#include "database/sqlite.h"
#include "shell/services/sql_connection_worker.h"

namespace tz::shell {

SqlReaderPool::SqlReaderPool(std::string path, std::size_t max_readers)
    : path_(std::move(path)), max_readers_(max_readers) {}

SqlReaderPool::~SqlReaderPool() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void SqlReaderPool::post(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (idle_ < jobs_.size() && threads_.size() < max_readers_) threads_.emplace_back([this] { work(); });
  }
  wake_.notify_one();
}

void SqlReaderPool::work() {
  std::optional<db::Connection> connection;
  std::string open_error;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      wake_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
      --idle_;
      if (jobs_.empty()) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Opened at the first job; a failed open is tried again at the next.
    if (!connection) {
      try {
        connection.emplace(path_, SQLITE_OPEN_READONLY);
        configure_page_connection(*connection, true);
        open_error.clear();
      } catch (const std::exception& error) {
        connection.reset();
        open_error = error.what();
      }
    }
    job(connection ? connection->handle() : nullptr, open_error);
  }
}

}  // namespace tz::shell
