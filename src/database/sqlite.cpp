/*
 * Wraps the SQLite C interface. Connection owns the handle, the folder descriptor its VFS name
 * depends on, and an optional StepWatch. Statement holds the connection's handle and watch as
 * plain pointers it does not own. When bounds are set, SQLite's progress handler asks the watch
 * whether to interrupt, and both fail paths replace the SQLITE_INTERRUPT text with the watch's
 * reason. Call bound_statements before preparing, because each statement takes the watch pointer
 * at prepare time. Transaction issues BEGIN when built and ROLLBACK when dropped uncommitted.
 */
#include "database/sqlite.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "database/beneath_vfs.h"

namespace tz::db {
namespace {

// Used only in decode errors; any type not listed, SQLITE_NULL included, reads as "NULL".
std::string_view storage_type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "INTEGER";
    case SQLITE_FLOAT:
      return "REAL";
    case SQLITE_TEXT:
      return "TEXT";
    case SQLITE_BLOB:
      return "BLOB";
    default:
      return "NULL";
  }
}

// SQLite's own busy wait sleeps 1 ms, then 2, 5, 10 ms and more: far longer than another short
// write transaction holds the lock, so overlapping writers mostly waited on the clock.
constexpr long kFirstStepMicros = 20;
constexpr int kDoublings = 6;  // 20, 40, ... 640 µs, then whole milliseconds
constexpr long kLaterStepMicros = 1000;
constexpr long kBusyLimitMicros = 5'000'000;  // the busy time-out of the standard settings

// SQLite calls the progress handler about every 4096 virtual-machine instructions, so a stop or
// step limit takes effect within that granularity, not instantly.
constexpr int kStepsBetweenBoundChecks = 4096;

// Attempts 0 to 5 sleep 20, 40, 80, 160, 320 and 640 µs; attempt 6 and every later one sleeps 1000
// µs.
long step_micros(int attempt) { return attempt < kDoublings ? kFirstStepMicros << attempt : kLaterStepMicros; }

// The steps slept before the given attempt.
long waited_micros(int attempt) {
  // Before attempt 6 the sleeps total 20 × (2⁶ − 1) = 1260 µs; attempt 10 has waited 1260 + 4 ×
  // 1000 = 5260 µs.
  if (attempt <= kDoublings) return kFirstStepMicros * ((1L << attempt) - 1);
  return waited_micros(kDoublings) + (attempt - kDoublings) * kLaterStepMicros;
}

// Returning 0 makes SQLite give up with SQLITE_BUSY. Attempt 5004 has waited 4 999 260 µs and
// still sleeps; attempt 5005 has waited 5 000 260 µs, reaching the limit, so it stops.
int wait_in_short_steps(void*, int attempt) {
  if (waited_micros(attempt) >= kBusyLimitMicros) return 0;
  std::this_thread::sleep_for(std::chrono::microseconds(step_micros(attempt)));
  return 1;
}

// Masks the extended code to its primary byte, so every SQLITE_INTERRUPT variant counts.
bool interrupted(int code) { return (code & 0xff) == SQLITE_INTERRUPT; }

std::string seconds_text(std::chrono::milliseconds limit) {
  // Rounds up, so 1500 ms reads "2 Sekunden" and exactly 1000 ms reads "1 Sekunde".
  auto seconds = std::chrono::ceil<std::chrono::seconds>(limit).count();
  return std::to_string(seconds) + (seconds == 1 ? " Sekunde" : " Sekunden");
}

// Measures the steps of one statement; ends the measure on every way out of the step.
class TimedStep {
 public:
  // A null watch, meaning an unbounded connection, makes this a no-op at both ends.
  explicit TimedStep(StepWatch* watch) : watch_(watch) {
    if (watch_) watch_->begin_step();
  }
  TimedStep(const TimedStep&) = delete;
  TimedStep& operator=(const TimedStep&) = delete;
  ~TimedStep() {
    if (watch_) watch_->end_step();
  }

 private:
  StepWatch* watch_;
};

}  // namespace

void StepWatch::begin_step() {
  // Clearing cut_ here means interruption() speaks only of the statement being stepped now, never
  // of an earlier one.
  cut_ = Cut::none;
  stepping_ = true;
  if (bounds_.step_limit.count() > 0) step_started_ = std::chrono::steady_clock::now();
}

bool StepWatch::should_interrupt() {
  // The stop request is checked first and outside any timed step, so it also cuts the raw ROLLBACK
  // in ~Transaction, which sets no TimedStep.
  if (bounds_.stop != nullptr && bounds_.stop->due()) {
    cut_ = Cut::stop;
    return true;
  }
  // Outside a TimedStep, or when the limit is zero or negative, the clock never cuts a statement.
  if (!stepping_ || bounds_.step_limit.count() <= 0) return false;
  if (std::chrono::steady_clock::now() - step_started_ < bounds_.step_limit) return false;
  cut_ = Cut::step_limit;
  return true;
}

std::string StepWatch::interruption() const {
  // Without says_why the result is empty, so fail keeps SQLite's own "interrupted" text.
  if (!bounds_.says_why) return {};
  switch (cut_) {
    case Cut::stop:
      return "Die Datenbankanweisung wurde abgebrochen, weil das Programm beendet wird.";
    case Cut::step_limit:
      return "Die Datenbankanweisung wurde abgebrochen, weil sie länger als " + seconds_text(bounds_.step_limit) +
             " lief (endet ein Trigger nie?).";
    case Cut::none:
      break;
  }
  return {};
}

void initialise_sqlite() {
  static std::once_flag once;
  std::call_once(once, [] {
    // With memory statistics on, every allocation takes one process-wide lock, so readers on several threads
    // queue on it. Only possible before SQLite initialises, which registering the VFS does.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    register_beneath_vfs();
  });
}

Connection::Connection(const std::string& path, int flags, const char* vfs, FileDescriptor folder)
    : folder_(std::move(folder)) {
  initialise_sqlite();
  // Clearing SQLITE_OPEN_URI keeps a name starting with "file:" from being parsed as a URI with
  // its own options.
  int rc = sqlite3_open_v2(path.c_str(), &handle_, flags & ~SQLITE_OPEN_URI, vfs);
  if (rc != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails, and it carries the detailed
    // message; without one, only the code's generic text is available. Closing a null handle does
    // nothing.
    std::string message = handle_ ? sqlite3_errmsg(handle_) : sqlite3_errstr(rc);
    sqlite3_close_v2(handle_);
    handle_ = nullptr;
    throw SqlError(message, rc);
  }
  // Extended codes are the reason every code check here and in `explained` masks with 0xff.
  sqlite3_extended_result_codes(handle_, 1);
}

Connection::~Connection() {
  // sqlite3_close_v2 defers the real close while statements are still unfinalized.
  if (handle_) sqlite3_close_v2(handle_);
}

void Connection::exec(std::string_view sql) {
  char* error = nullptr;
  int rc = SQLITE_OK;
  {
    TimedStep step(watch_.get());
    // The copy supplies the NUL terminator a string_view lacks. The block ends the timed step
    // before fail, so the watch is no longer stepping when the error is built.
    rc = sqlite3_exec(handle_, std::string(sql).c_str(), nullptr, nullptr, &error);
  }
  if (rc != SQLITE_OK) {
    // SQLite allocates the exec error text, and sqlite3_free releases it; freeing null is
    // harmless.
    std::string message = error ? error : sqlite3_errmsg(handle_);
    sqlite3_free(error);
    fail(rc, std::move(message));
  }
}

void Connection::fail(int code, std::string message) const {
  // Only an interrupt caused by the bounds gets the watch's reason; any other failure keeps
  // SQLite's message.
  if (interrupted(code) && watch_ && !watch_->interruption().empty()) throw SqlError(watch_->interruption(), code);
  throw SqlError(std::move(message), code);
}

void Connection::bound_statements(StatementBounds bounds) {
  // The watch lives on the heap so the address handed to SQLite survives moves of the Connection.
  // Calling this again replaces the watch and re-registers the handler.
  watch_ = std::make_unique<StepWatch>(bounds);
  sqlite3_progress_handler(
      handle_, kStepsBetweenBoundChecks,
      [](void* watch) { return static_cast<StepWatch*>(watch)->should_interrupt() ? 1 : 0; }, watch_.get());
}

Connection::BulkStatements::BulkStatements(Connection& connection) : watch_(connection.watch_.get()) {
  if (watch_ == nullptr) return;
  limit_ = watch_->step_limit();
  // A limit of zero means unbounded and stays zero. A positive limit only grows: max(limit,
  // kBulkStepLimit) never shortens it, and the destructor restores the saved value.
  if (limit_.count() > 0) watch_->set_step_limit(std::max(limit_, kBulkStepLimit));
}

Connection::BulkStatements::~BulkStatements() {
  if (watch_ != nullptr) watch_->set_step_limit(limit_);
}

Statement Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // The explicit length lets SQLite read the view without a terminator. A prepare error takes
  // SQLite's message directly and never the watch's reason.
  int rc = sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) throw SqlError(sqlite3_errmsg(handle_), rc);
  return Statement(handle_, stmt, watch_.get());
}

Statement Connection::prepare(std::string_view sql, std::string_view& rest) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
  if (rc != SQLITE_OK) throw SqlError(sqlite3_errmsg(handle_), rc);
  // tail points into `sql`, so its offset from sql.data() gives the unread remainder; it is empty
  // when everything was consumed.
  rest = tail == nullptr ? std::string_view() : sql.substr(static_cast<std::size_t>(tail - sql.data()));
  return Statement(handle_, stmt, watch_.get());
}

std::int64_t Connection::changes() const { return sqlite3_changes64(handle_); }
std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(handle_); }

void Connection::apply_standard_settings() {
  // 5 000 000 µs / 1000 = 5000 ms, the same limit the short-step busy handler counts toward.
  sqlite3_busy_timeout(handle_, static_cast<int>(kBusyLimitMicros / 1000));
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
  exec("PRAGMA foreign_keys=ON");
}

// Installing a busy handler replaces the busy time-out set by apply_standard_settings, so call
// this after it.
void Connection::wait_for_locks_in_short_steps() { sqlite3_busy_handler(handle_, wait_in_short_steps, nullptr); }

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

void Statement::fail(int code) const {
  if (interrupted(code) && watch_ && !watch_->interruption().empty()) throw SqlError(watch_->interruption(), code);
  throw SqlError(sqlite3_errmsg(db_), code);
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may die once bind returns.
  int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) fail(rc);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) fail(rc);
  return *this;
}

Statement& Statement::bind(int index, double value) {
  int rc = sqlite3_bind_double(stmt_, index, value);
  if (rc != SQLITE_OK) fail(rc);
  return *this;
}

Statement& Statement::bind(int index, std::nullptr_t) {
  int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) fail(rc);
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text) {
  // An empty optional binds SQL NULL, not an empty text.
  return text ? bind(index, std::string_view(*text)) : bind(index, nullptr);
}

Statement& Statement::bind_blob(int index, std::string_view bytes) {
  int rc = sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) fail(rc);
  return *this;
}

bool Statement::step() {
  int rc = SQLITE_OK;
  {
    TimedStep timed(watch_);
    rc = sqlite3_step(stmt_);
  }
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // fail never returns, so no value is needed after it.
  fail(rc);
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  // The result of sqlite3_reset repeats the last step's error and is ignored here. Clearing the
  // bindings sets every parameter to NULL, so each reuse must bind all parameters again.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }

std::string_view Statement::parameter_name(int index) const {
  const char* name = sqlite3_bind_parameter_name(stmt_, index);
  return name == nullptr ? std::string_view() : std::string_view(name);
}

bool Statement::read_only() const { return sqlite3_stmt_readonly(stmt_) != 0; }

std::string_view Statement::sql() const { return sqlite3_sql(stmt_); }

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

std::string_view Statement::column_name(int column) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return name == nullptr ? std::string_view() : std::string_view(name);
}

int Statement::column_index(std::string_view name) const {
  int count = sqlite3_column_count(stmt_);
  for (int i = 0; i < count; ++i) {
    // Exact, case-sensitive comparison; with duplicate column names the first one wins.
    if (name == sqlite3_column_name(stmt_, i)) return i;
  }
  throw SqlError("no column found for name: " + std::string(name), SQLITE_ERROR);
}

int Statement::column_type(int column) const { return sqlite3_column_type(stmt_, column); }

bool Statement::is_null(std::string_view name) const { return column_type(column_index(name)) == SQLITE_NULL; }

void Statement::check_type(int column, std::string_view name, int expected, std::string_view wanted) const {
  int actual = column_type(column);
  // No conversion: an INTEGER column read as text fails with "mismatched types; type text is not
  // compatible with SQL type INTEGER".
  if (actual == expected) return;
  throw SqlError("error occurred while decoding column \"" + std::string(name) + "\": mismatched types; " +
                     std::string(wanted) + " is not compatible with SQL type " + std::string(storage_type_name(actual)),
                 SQLITE_MISMATCH);
}

std::string Statement::text(std::string_view name) const {
  int column = column_index(name);
  check_type(column, name, SQLITE_TEXT, "type text");
  // The text is fetched before its byte count, as SQLite requires, and copied, so the result
  // outlives the next step.
  auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return std::string(data, sqlite3_column_bytes(stmt_, column));
}

std::optional<std::string> Statement::optional_text(std::string_view name) const {
  if (is_null(name)) return std::nullopt;
  return text(name);
}

std::int64_t Statement::integer(std::string_view name) const {
  int column = column_index(name);
  check_type(column, name, SQLITE_INTEGER, "type integer");
  return sqlite3_column_int64(stmt_, column);
}

std::optional<std::int64_t> Statement::optional_integer(std::string_view name) const {
  if (is_null(name)) return std::nullopt;
  return integer(name);
}

double Statement::real(std::string_view name) const {
  int column = column_index(name);
  int type = column_type(column);
  // Integers widen to double, so a stored 3 reads as 3.0; text or blob still fails in check_type.
  if (type == SQLITE_INTEGER) return static_cast<double>(sqlite3_column_int64(stmt_, column));
  check_type(column, name, SQLITE_FLOAT, "type real");
  return sqlite3_column_double(stmt_, column);
}

std::string Statement::blob(std::string_view name) const {
  int column = column_index(name);
  check_type(column, name, SQLITE_BLOB, "type blob");
  auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  // A zero-length blob comes back as a null pointer, which yields an empty string here.
  return std::string(data ? data : "", sqlite3_column_bytes(stmt_, column));
}

// These readers skip type checks; SQLite converts, so NULL reads as 0, 0.0 or an empty view, and a
// text "12" reads as 12.
std::int64_t Statement::integer_at(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real_at(int column) const { return sqlite3_column_double(stmt_, column); }

std::string_view Statement::text_at(int column) const {
  auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (data == nullptr) return {};
  return std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string_view Statement::blob_at(int column) const {
  auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  if (data == nullptr) return {};
  return std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::size_t Statement::size_at(int column) const {
  return static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
}

Transaction::Transaction(Connection& connection, Kind kind) : connection_(connection) {
  // BEGIN IMMEDIATE takes the write lock up front, so lock waits happen here rather than at the
  // first write inside the transaction.
  connection_.exec(kind == Kind::immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
  if (!open_) return;
  // Uses the raw call so a failing ROLLBACK cannot throw from a destructor and is not timed
  // against the step limit.
  sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  connection_.exec("COMMIT");
  // Cleared only after COMMIT succeeds, so a COMMIT that throws (busy, for example) is still
  // rolled back on drop.
  open_ = false;
}

}  // namespace tz::db
