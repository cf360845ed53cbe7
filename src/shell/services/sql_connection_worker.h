#pragma once

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/json.h"
#include "database/sqlite.h"
#include "ipc/responder.h"

namespace tz::shell {

// Ends the statements of a connection that is closing: once asked, a statement still running after a
// short grace is interrupted, and so is any later one that runs past it, so no statement keeps a
// connection, or the process, open.
class StatementStop {
 public:
  static constexpr std::chrono::milliseconds kGrace{500};

  // The first call starts the grace; later ones change nothing.
  void request();
  bool due() const;
  // Checks `due` every few thousand steps of each statement on `db`.
  void watch(sqlite3* db) const;

 private:
  std::atomic<std::int64_t> deadline_{0};  // steady clock nanoseconds; 0 while not asked
};

// Owns one SQLite connection and the one thread that uses it.
class SqlConnectionWorker {
 public:
  using Job = std::function<void(sqlite3*)>;

  // Runs on the worker thread before the database is opened; what it throws fails the open.
  using BeforeOpen = std::function<void(const std::string& path)>;

  // Opens (and creates) the database on the worker thread; the first job sees the open result.
  explicit SqlConnectionWorker(std::string path, BeforeOpen before_open = {});
  ~SqlConnectionWorker();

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
  void work();
  void open();

  std::string path_;
  BeforeOpen before_open_;
  std::optional<db::Connection> connection_;
  std::string open_error_;
  std::atomic<bool> failed_{false};
  std::atomic<bool> opened_{false};
  StatementStop stop_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool closing_ = false;
  std::thread thread_;
};

// Binds `values` to the statement: $N, ?N, :N and @N take values[N-1], a bare ? its position.
void bind_sql_values(sqlite3_stmt* stmt, const Json& values);
// Prepares exactly one statement; refuses a text holding more.
db::Statement prepare_single_statement(sqlite3* db, const std::string& query);
// Runs a prepared statement, returning its rows keyed by column name (select) or the change count.
Json select_rows(sqlite3* db, sqlite3_stmt* stmt);
// The same rows written straight to JSON text, byte for byte what dumping `select_rows` gives, without the tree.
// Throws CommandError once the text would pass `limit`, before it has grown much further.
std::string select_rows_json(sqlite3* db, sqlite3_stmt* stmt, std::size_t limit = kMaxAnswerBytes);
Json execute_statement(sqlite3* db, sqlite3_stmt* stmt);
// The settings every connection gets, and on top the hardening of a page connection; a read-only one
// may not switch settings either.
void configure_page_connection(db::Connection& connection, bool read_only = false);

}  // namespace tz::shell
