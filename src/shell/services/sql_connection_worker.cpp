#include "shell/services/sql_connection_worker.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_error.h"
#include "database/sqlite.h"

namespace tz::shell {
namespace {

// Functions of the system SQLite that hand out or take native pointers, load code, or poke at
// internal structures. The page needs none of them.
constexpr std::string_view kRefusedFunctions[] = {"fts3_tokenizer", "load_extension", "rtreenode", "rtreedepth",
                                                  "rtreecheck",     "fts5",           "sqlite_log"};

// Pragmas the page may run; the ones that change a setting are allowed only as reads, except the
// foreign-key switch the page turns on itself.
constexpr std::string_view kQueryPragmas[] = {"integrity_check", "quick_check",      "table_info",
                                              "table_xinfo",     "index_list",       "index_info",
                                              "index_xinfo",     "foreign_key_list", "foreign_key_check"};
constexpr std::string_view kReadOnlyPragmas[] = {"journal_mode", "user_version", "synchronous",    "busy_timeout",
                                                 "page_size",    "page_count",   "freelist_count", "data_version"};

constexpr std::string_view kSwitchPragmas[] = {"foreign_keys"};

// Views of raw database pages; writing through them bypasses every constraint.
constexpr std::string_view kRefusedTables[] = {"sqlite_dbpage"};

template <std::size_t N>
bool listed(const std::string_view (&list)[N], const char* name) {
  if (name == nullptr) return false;
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view entry : list) {
    if (entry == lower) return true;
  }
  return false;
}

bool pragma_allowed(const char* name, const char* value, bool read_only) {
  if (listed(kQueryPragmas, name)) return true;
  // A switch takes effect while the statement is prepared, before a reader could refuse it as a change.
  if (listed(kSwitchPragmas, name)) return !read_only || value == nullptr;
  return value == nullptr && listed(kReadOnlyPragmas, name);
}

// Everything the schema does not need that could reach other files, native memory or code.
int authorize(bool read_only, int action, const char* first, const char* second) {
  switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
      return SQLITE_DENY;
    case SQLITE_FUNCTION:
      return listed(kRefusedFunctions, second) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_PRAGMA:
      return pragma_allowed(first, second, read_only) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      return listed(kRefusedTables, first) ? SQLITE_DENY : SQLITE_OK;
    default:
      return SQLITE_OK;
  }
}

int authorize_main(void*, int action, const char* first, const char* second, const char*, const char*) {
  return authorize(false, action, first, second);
}

int authorize_reader(void*, int action, const char* first, const char* second, const char*, const char*) {
  return authorize(true, action, first, second);
}

// Longest text or blob a value may have: far above any card, and low enough that a query
// building one (zeroblob, randomblob, printf) cannot exhaust the host's memory.
constexpr int kMaxValueLength = 32 * 1024 * 1024;

[[noreturn]] void fail(sqlite3* db, int rc) { throw db::SqlError(sqlite3_errmsg(db), rc); }

void check(sqlite3* db, int rc) {
  if (rc != SQLITE_OK) fail(db, rc);
}

// The value index a parameter name refers to, or 0 when the name is not a number.
int numbered_parameter(const char* name) {
  std::string_view text(name);
  if (text.size() < 2 || std::string_view("$?:@").find(text[0]) == std::string_view::npos) return 0;
  int number = 0;
  auto digits = text.substr(1);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (ec != std::errc() || end != digits.data() + digits.size() || number <= 0) return 0;
  return number;
}

void bind_value(sqlite3* db, sqlite3_stmt* stmt, int index, const Json& value) {
  int rc = SQLITE_OK;
  switch (value.type()) {
    case Json::value_t::null:
      rc = sqlite3_bind_null(stmt, index);
      break;
    case Json::value_t::boolean:
      rc = sqlite3_bind_int64(stmt, index, value.get<bool>() ? 1 : 0);
      break;
    case Json::value_t::number_integer:
      rc = sqlite3_bind_int64(stmt, index, value.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned: {
      auto number = value.get<std::uint64_t>();
      rc = number <= static_cast<std::uint64_t>(INT64_MAX)
               ? sqlite3_bind_int64(stmt, index, static_cast<std::int64_t>(number))
               : sqlite3_bind_double(stmt, index, static_cast<double>(number));
      break;
    }
    case Json::value_t::number_float:
      rc = sqlite3_bind_double(stmt, index, value.get<double>());
      break;
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
    default: {
      std::string text = value.dump();
      rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
  }
  check(db, rc);
}

Json column_value(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(stmt, column);
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT: {
      auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      return std::string(text, sqlite3_column_bytes(stmt, column));
    }
    case SQLITE_BLOB: {
      auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
      Json bytes = Json::array();
      for (int i = 0; i < sqlite3_column_bytes(stmt, column); ++i) bytes.push_back(data[i]);
      return bytes;
    }
    default:
      return nullptr;
  }
}

}  // namespace

void configure_page_connection(db::Connection& connection, bool read_only) {
  sqlite3* db = connection.handle();
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueLength);
  connection.apply_standard_settings();
  sqlite3_set_authorizer(db, read_only ? authorize_reader : authorize_main, nullptr);
}

void bind_sql_values(sqlite3_stmt* stmt, const Json& values) {
  sqlite3* db = sqlite3_db_handle(stmt);
  if (!values.is_array()) throw CommandError("values must be an array");
  int count = sqlite3_bind_parameter_count(stmt);
  for (int index = 1; index <= count; ++index) {
    const char* name = sqlite3_bind_parameter_name(stmt, index);
    int value_number = name == nullptr ? index : numbered_parameter(name);
    if (value_number == 0) throw CommandError(std::string("unsupported parameter name ") + name);
    if (static_cast<std::size_t>(value_number) > values.size()) {
      throw CommandError("no value given for parameter " + std::to_string(value_number));
    }
    bind_value(db, stmt, index, values[value_number - 1]);
  }
}

db::Statement prepare_single_statement(sqlite3* db, const std::string& query) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  check(db, sqlite3_prepare_v2(db, query.c_str(), static_cast<int>(query.size()), &stmt, &tail));
  if (stmt == nullptr) throw CommandError("the query holds no statement");
  sqlite3_stmt* extra = nullptr;
  int rc = sqlite3_prepare_v2(db, tail, -1, &extra, nullptr);
  if (rc != SQLITE_OK || extra != nullptr) {
    sqlite3_finalize(extra);
    sqlite3_finalize(stmt);
    throw CommandError("only one SQL statement per call is allowed");
  }
  return db::Statement(db, stmt);
}

Json select_rows(sqlite3* db, sqlite3_stmt* stmt) {
  Json rows = Json::array();
  int columns = sqlite3_column_count(stmt);
  for (;;) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return rows;
    if (rc != SQLITE_ROW) fail(db, rc);
    Json row = Json::object();
    for (int column = 0; column < columns; ++column)
      row[sqlite3_column_name(stmt, column)] = column_value(stmt, column);
    rows.push_back(std::move(row));
  }
}

namespace {

std::string dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A row object as the JSON tree builds it: each name once, at its first column, with its last column's value.
struct RowLayout {
  std::vector<std::string> keys;
  std::vector<int> columns;
};

RowLayout row_layout(sqlite3_stmt* stmt) {
  RowLayout layout;
  std::vector<std::string> names;
  for (int column = 0; column < sqlite3_column_count(stmt); ++column) {
    std::string name = sqlite3_column_name(stmt, column);
    auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end()) {
      layout.columns[found - names.begin()] = column;
      continue;
    }
    names.push_back(name);
    layout.keys.push_back(dumped(Json(name)) + ":");
    layout.columns.push_back(column);
  }
  return layout;
}

// Printable ASCII needs only quotes and backslashes escaped; any other text goes through the JSON library.
bool append_plain_text(std::string& out, std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7e) return false;
  }
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return true;
}

// Bytes as the JSON array of numbers the tree would hold, written without building that tree.
void append_blob(std::string& out, sqlite3_stmt* stmt, int column) {
  auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
  int size = sqlite3_column_bytes(stmt, column);
  out += '[';
  for (int i = 0; i < size; ++i) {
    if (i > 0) out += ',';
    unsigned value = data[i];
    if (value >= 100) out += static_cast<char>('0' + value / 100);
    if (value >= 10) out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
  }
  out += ']';
}

void append_value(std::string& out, sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      out += std::to_string(sqlite3_column_int64(stmt, column));
      return;
    case SQLITE_NULL:
      out += "null";
      return;
    case SQLITE_TEXT: {
      std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                            sqlite3_column_bytes(stmt, column));
      if (append_plain_text(out, text)) return;
      break;
    }
    case SQLITE_BLOB:
      return append_blob(out, stmt, column);
    default:
      break;
  }
  out += dumped(column_value(stmt, column));
}

[[noreturn]] void refuse_answer(std::size_t limit) {
  throw CommandError("the rows of this select would be larger than " + mebibytes_text(limit) +
                     ", the most one answer may carry; select fewer rows or columns at once");
}

}  // namespace

std::string select_rows_json(sqlite3* db, sqlite3_stmt* stmt, std::size_t limit) {
  const RowLayout layout = row_layout(stmt);
  std::string out = "[";
  for (bool first_row = true;; first_row = false) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail(db, rc);
    if (!first_row) out += ',';
    out += '{';
    for (std::size_t key = 0; key < layout.keys.size(); ++key) {
      if (key > 0) out += ',';
      out += layout.keys[key];
      // Checked before a value is written, so the text never grows far past the limit.
      if (out.size() + static_cast<std::size_t>(sqlite3_column_bytes(stmt, layout.columns[key])) > limit)
        refuse_answer(limit);
      append_value(out, stmt, layout.columns[key]);
      if (out.size() > limit) refuse_answer(limit);
    }
    out += '}';
  }
  out += ']';
  return out;
}

Json execute_statement(sqlite3* db, sqlite3_stmt* stmt) {
  for (;;) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail(db, rc);
  }
  return Json{{"rowsAffected", sqlite3_changes64(db)}, {"lastInsertId", sqlite3_last_insert_rowid(db)}};
}

namespace {

constexpr int kStepsBetweenStopChecks = 4096;

std::int64_t steady_nanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void StatementStop::request() {
  std::int64_t unset = 0;
  deadline_.compare_exchange_strong(unset, steady_nanoseconds() + std::chrono::nanoseconds(kGrace).count());
}

bool StatementStop::due() const {
  std::int64_t deadline = deadline_.load(std::memory_order_relaxed);
  return deadline != 0 && steady_nanoseconds() >= deadline;
}

void StatementStop::watch(sqlite3* db) const {
  sqlite3_progress_handler(
      db, kStepsBetweenStopChecks, [](void* stop) { return static_cast<const StatementStop*>(stop)->due() ? 1 : 0; },
      const_cast<StatementStop*>(this));
}

SqlConnectionWorker::SqlConnectionWorker(std::string path, BeforeOpen before_open)
    : path_(std::move(path)), before_open_(std::move(before_open)) {
  thread_ = std::thread([this] { work(); });
}

SqlConnectionWorker::~SqlConnectionWorker() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SqlConnectionWorker::open() {
  try {
    if (before_open_) before_open_(path_);
  } catch (const std::exception& error) {
    open_error_ = error.what();
    failed_ = true;
    return;
  }
  try {
    connection_.emplace(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    configure_page_connection(*connection_);
    stop_.watch(connection_->handle());
    opened_ = true;
  } catch (const std::exception& error) {
    open_error_ = error.what();
    connection_.reset();
    failed_ = true;
  }
}

void SqlConnectionWorker::post(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SqlConnectionWorker::work() {
  open();
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
      if (jobs_.empty()) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job(connection_ ? connection_->handle() : nullptr);
  }
  connection_.reset();
}

}  // namespace tz::shell
