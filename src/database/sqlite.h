#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/command_error.h"
#include "common/file_descriptor.h"
#include "common/statement_bounds.h"

namespace tz::db {

// An SQLite failure; what() is SQLite's own error text.
class SqlError : public CommandError {
 public:
  SqlError(std::string message, int code) : CommandError(std::move(message)), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

class Statement;

// Times the step a connection's statement is in against the connection's bounds, and remembers why
// it cut a statement off. Lives on the thread that steps the connection.
class StepWatch {
 public:
  explicit StepWatch(StatementBounds bounds) : bounds_(bounds) {}
  void begin_step();
  void end_step() { stepping_ = false; }
  // Asked by SQLite every few thousand steps of the virtual machine.
  bool should_interrupt();
  // Why the last statement was cut off; empty when the bounds did not cut it.
  std::string interruption() const;
  std::chrono::milliseconds step_limit() const { return bounds_.step_limit; }
  void set_step_limit(std::chrono::milliseconds limit) { bounds_.step_limit = limit; }

 private:
  enum class Cut { none, step_limit, stop };
  StatementBounds bounds_;
  std::chrono::steady_clock::time_point step_started_{};
  bool stepping_ = false;
  Cut cut_ = Cut::none;
};

// Sets SQLite up for the program, once, before its first connection: start-up calls it early, while
// no other thread uses SQLite yet. Every connection calls it too.
void initialise_sqlite();

// One open SQLite connection, closed when dropped.
class Connection {
 public:
  // flags as for sqlite3_open_v2; never read as a URI. `folder` is the one the VFS opens the files
  // beneath, held as long as the connection is.
  Connection(const std::string& path, int flags, const char* vfs = nullptr, FileDescriptor folder = {});
  Connection(Connection&& other) noexcept
      : handle_(other.handle_), watch_(std::move(other.watch_)), folder_(std::move(other.folder_)) {
    other.handle_ = nullptr;
  }
  Connection& operator=(Connection&&) = delete;
  Connection(const Connection&) = delete;
  ~Connection();

  sqlite3* handle() const { return handle_; }
  // Runs one or more statements without results.
  void exec(std::string_view sql);
  Statement prepare(std::string_view sql);
  // Prepares the first statement of `sql` and leaves the text after it in `rest`. Text without a
  // statement (blank, or only a comment) gives a statement whose handle is null.
  Statement prepare(std::string_view sql, std::string_view& rest);
  std::int64_t changes() const;
  std::int64_t last_insert_rowid() const;
  // The settings every connection of the program uses: busy time-out, WAL, NORMAL sync, foreign keys.
  void apply_standard_settings();
  // Replaces the busy time-out by waits in short steps, up to the same five seconds in total.
  void wait_for_locks_in_short_steps();
  // Cuts off the statements that run past `bounds`; they fail with a text that says why.
  void bound_statements(StatementBounds bounds);
  // While it lives, a bounded connection's steps may run up to kBulkStepLimit (never less than its own
  // limit); a connection without a step limit keeps none.
  class BulkStatements {
   public:
    explicit BulkStatements(Connection& connection);
    ~BulkStatements();
    BulkStatements(const BulkStatements&) = delete;
    BulkStatements& operator=(const BulkStatements&) = delete;

   private:
    StepWatch* watch_;
    std::chrono::milliseconds limit_{};
  };

 private:
  [[noreturn]] void fail(int code, std::string message) const;

  sqlite3* handle_ = nullptr;
  std::unique_ptr<StepWatch> watch_;  // on the heap: SQLite holds its address
  FileDescriptor folder_;
};

// A prepared statement. Bind indexes are 1-based; column indexes 0-based.
class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* stmt, StepWatch* watch = nullptr) : db_(db), stmt_(stmt), watch_(watch) {}
  Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_), watch_(other.watch_) {
    other.stmt_ = nullptr;
  }
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  sqlite3_stmt* handle() const { return stmt_; }

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::nullptr_t);
  Statement& bind(int index, const std::optional<std::string>& text);
  Statement& bind_blob(int index, std::string_view bytes);

  // True while a row is available; false when done. Throws SqlError on failure.
  bool step();
  // Steps a statement that returns no rows to its end.
  void run();
  void reset();

  int parameter_count() const;
  // The parameter's name as written ("$1", ":x", "?2"); empty for a bare "?".
  std::string_view parameter_name(int index) const;
  // True when running the statement cannot change the database.
  bool read_only() const;
  std::string_view sql() const;

  int column_count() const;
  std::string_view column_name(int column) const;
  int column_index(std::string_view name) const;  // throws if the column is not in the result
  int column_type(int column) const;
  bool is_null(std::string_view name) const;
  // Typed reads by column name. A value of another storage type fails with a decode text.
  std::string text(std::string_view name) const;
  std::optional<std::string> optional_text(std::string_view name) const;
  std::int64_t integer(std::string_view name) const;
  std::optional<std::int64_t> optional_integer(std::string_view name) const;
  double real(std::string_view name) const;
  std::string blob(std::string_view name) const;
  // Reads by column index in the column's own storage type, or converted as SQLite converts. Texts and
  // blobs stay valid until the next step.
  std::int64_t integer_at(int column) const;
  double real_at(int column) const;
  std::string_view text_at(int column) const;
  std::string_view blob_at(int column) const;
  // The size in bytes of the column's text or blob.
  std::size_t size_at(int column) const;

 private:
  [[noreturn]] void fail(int code) const;
  void check_type(int column, std::string_view name, int expected, std::string_view wanted) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_;
  StepWatch* watch_;
};

// BEGIN on construction; rolled back when dropped without commit().
class Transaction {
 public:
  enum class Kind { deferred, immediate };
  explicit Transaction(Connection& connection, Kind kind = Kind::deferred);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  void commit();

 private:
  Connection& connection_;
  bool open_ = true;
};

}  // namespace tz::db
