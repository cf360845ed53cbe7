#include "shell/services/sql_service.h"

#include <filesystem>
#include <system_error>

#include "common/shared_constants.h"
#include "ipc/argument_reader.h"
#include "shell/services/sql_connection_worker.h"
#include "shell/services/sql_reader_pool.h"
#include "shell/services/sql_rows_json.h"
#include "shell/services/sql_statement.h"
#include "shell/services/sql_values.h"

namespace tz::shell {
namespace {

constexpr std::string_view kScheme = "sqlite:";

bool decode_json_flag(const Json& value) {
  if (!value.is_boolean()) throw invalid_type_error(describe_json_value(value), "a boolean");
  return value.get<bool>();
}

// A statement without result columns (BEGIN among them) reads nothing, and could leave a reader in a transaction.
void refuse_unless_read(const db::Statement& statement) {
  if (statement.read_only() && statement.column_count() > 0) return;
  throw CommandError("a background read may only read the database, refused", std::string(statement.sql()));
}

// Large results are written as text directly; building the JSON tree first cost more than the query.
void answer_select(Responder& responder, db::Connection& connection, const std::string& query, const Json& values,
                   bool background) {
  try {
    db::Statement statement = prepare_single_statement(connection, query);
    if (background) refuse_unless_read(statement);
    bind_sql_values(statement, values);
    responder.resolve_json_text(select_rows_json(statement));
  } catch (const std::exception& error) {
    responder.reject(error.what());
  }
}

}  // namespace

struct LoadedDatabase {
  LoadedDatabase(const std::string& path, const std::function<void(const std::string&)>& before_open)
      : main(path, before_open), readers(path, kBackgroundReaders) {}

  void stop_statements() {
    main.stop_statements();
    readers.stop_statements();
  }

  // Closed after the readers: the last connection to close folds the write-ahead log back into the file.
  SqlConnectionWorker main;
  SqlReaderPool readers;
};

SqlService::SqlService(std::string config_folder, const FsScope& scope,
                       std::function<void(const std::string&)> before_open)
    : config_folder_(std::move(config_folder)), scope_(scope), before_open_(std::move(before_open)) {}

SqlService::~SqlService() { stop_statements(); }

void SqlService::stop_statements() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
  for (auto& [db, database] : connections_) database->stop_statements();
}

std::string SqlService::resolve_path(const std::string& db) const {
  if (!std::string_view(db).starts_with(kScheme))
    throw CommandError("unsupported database " + db + ": expected sqlite:<path>");
  std::filesystem::path path = db.substr(kScheme.size());
  if (path.empty()) throw CommandError("the database path is empty");
  refuse_nul(path.string());
  bool relative = path.is_relative();
  if (relative) path = std::filesystem::path(config_folder_) / path;
  // Checked before anything is created: SQLite would create the file, through a link too.
  std::filesystem::path target;
  try {
    target = resolve_write_target(path.lexically_normal());
  } catch (const std::system_error& error) {
    throw CommandError("forbidden database " + db, error.code());
  }
  if (!scope_.allows(target)) {
    throw CommandError("forbidden database " + db,
                       path.lexically_normal().string() + " lies outside the folders the app may use");
  }
  // SQLite writes the file and its sidecars; none of them may be a file the host keeps.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    if (auto refusal = scope_.write_refusal(target.string() + suffix)) {
      throw CommandError("forbidden database " + db, target.string() + suffix + " " + *refusal);
    }
  }
  if (relative) std::filesystem::create_directories(config_folder_);
  return target.string();
}

void SqlService::call(std::string_view operation, IpcRequest& request) {
  switch (SqlOperation named = find_operation(kSqlOperations, "sql", operation)) {
    case SqlOperation::load:
      return load(request);
    case SqlOperation::execute:
    case SqlOperation::select:
      return run_statement(named, request);
    case SqlOperation::close:
      return close(request);
  }
}

void SqlService::load(IpcRequest& request) {
  ArgumentReader args("plugin:sql|load", request.args);
  std::string db = args.string("db");
  std::string path = resolve_path(db);
  std::shared_ptr<LoadedDatabase> database;
  std::shared_ptr<LoadedDatabase> failed;
  {
    std::lock_guard lock(mutex_);
    auto& slot = connections_[db];
    if (!slot || slot->main.failed()) {
      failed = std::move(slot);
      slot = std::make_shared<LoadedDatabase>(path, before_open_);
      if (stopping_) slot->stop_statements();
    }
    database = slot;
  }
  // open_error() is written before the first job runs, on the same thread.
  auto responder = std::make_shared<Responder>(std::move(request.responder));
  database->main.post([db, raw = &database->main, responder](db::Connection* connection) {
    if (connection != nullptr) return responder->resolve(db);
    responder->reject(in_context("error opening database " + db, raw->open_error()));
  });
}

void SqlService::run_statement(SqlOperation operation, IpcRequest& request) {
  ArgumentReader args(request.name, request.args);
  std::string db = args.string("db");
  std::string query = args.string("query");
  bool select = operation == SqlOperation::select;
  bool background = select && args.decode_optional("background", decode_json_flag).value_or(false);
  // Moved, not copied: the values may be most of what the request holds.
  Json values = request.args.contains("values") ? std::move(request.args["values"]) : Json::array();
  std::shared_ptr<LoadedDatabase> database;
  {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(db);
    if (it == connections_.end()) throw CommandError("database " + db + " is not loaded");
    database = it->second;
  }
  auto responder = std::make_shared<Responder>(std::move(request.responder));
  // Until the main connection has opened the file (and finished an interrupted restore), nothing reads it beside.
  if (background && database->main.opened()) {
    // The main connection outlives the readers' jobs: the readers are closed first.
    database->readers.post([main = &database->main, query = std::move(query), values = std::move(values),
                            responder](db::Connection* connection) mutable {
      if (connection != nullptr) return answer_select(*responder, *connection, query, values, true);
      // A reader that cannot open the file leaves the read to the main connection.
      main->post([query = std::move(query), values = std::move(values), responder](db::Connection* main_connection) {
        if (main_connection == nullptr) return responder->reject("the database is not open");
        answer_select(*responder, *main_connection, query, values, true);
      });
    });
    return;
  }
  database->main.post([select, background, query = std::move(query), values = std::move(values),
                       responder](db::Connection* connection) {
    if (connection == nullptr) return responder->reject("the database is not open");
    if (select) return answer_select(*responder, *connection, query, values, background);
    answer_with(*responder, [&] {
      db::Statement statement = prepare_single_statement(*connection, query);
      bind_sql_values(statement, values);
      return execute_statement(*connection, statement);
    });
  });
}

void SqlService::close(IpcRequest& request) {
  std::optional<std::string> db;
  if (request.args.contains("db") && !request.args["db"].is_null())
    db = ArgumentReader(request.name, request.args).string("db");
  std::vector<std::shared_ptr<LoadedDatabase>> closing;
  {
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if (!db || it->first == *db) {
        closing.push_back(std::move(it->second));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Statements that would not end keep no close waiting.
  for (auto& database : closing) database->stop_statements();
  // Dropping a database waits for its queued statements and closes its connections; only then answer.
  auto responder = std::make_shared<Responder>(std::move(request.responder));
  closer_.post([closing = std::move(closing), responder](NoContext&) mutable {
    closing.clear();
    responder->resolve(true);
  });
}

}  // namespace tz::shell
