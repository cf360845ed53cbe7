#include "shell/services/sql_service.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <sqlite3.h>

#include "common/shared_constants.h"
#include "ipc/argument_reader.h"
#include "shell/services/sql_connection_worker.h"
#include "shell/services/sql_reader_pool.h"
#include "shell/services/sql_rows_json.h"
#include "shell/services/sql_statement.h"
#include "shell/services/sql_transaction.h"
#include "shell/services/sql_values.h"

namespace tz::shell {
namespace {

constexpr std::string_view kScheme = "sqlite:";

// Each loaded database holds a worker thread and up to five readers.
constexpr std::size_t kMaxLoadedDatabases = 16;

bool decode_json_flag(const Json& value) {
  if (!value.is_boolean()) throw invalid_type_error(describe_json_value(value), "a boolean");
  return value.get<bool>();
}

// A statement without result columns (BEGIN among them) reads nothing, and could leave a reader in a transaction.
void refuse_unless_read(const db::Statement& statement) {
  if (statement.read_only() && statement.column_count() > 0) return;
  throw CommandError("Ein Lesezugriff im Hintergrund darf die Datenbank nur lesen; abgelehnt",
                     std::string(statement.sql()));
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

// A transaction still open when a new page starts was begun by the page that is gone (reloaded, or its
// web process died) and can never be ended by it: left open, it would take every later write of the new
// page with it and hold the write lock against the note commands. Its writes were never reported as done.
void end_abandoned_transaction(db::Connection& connection) noexcept {
  if (sqlite3_get_autocommit(connection.handle()) != 0) return;
  try {
    connection.exec("ROLLBACK");
  } catch (const std::exception&) {
    // A transaction SQLite ended itself on a failure is gone already.
  }
}

}  // namespace

struct LoadedDatabase {
  LoadedDatabase(const std::shared_ptr<const db::DatabaseFile>& file, const std::string& path, FileIdentity identity,
                 const std::function<void(const std::string&)>& before_open)
      : identity(identity), main(file, path, before_open), readers(file, kBackgroundReaders) {}

  void stop_statements() {
    main.stop_statements();
    readers.stop_statements();
  }

  FileIdentity identity;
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

SqlService::Resolved SqlService::resolve_path(const std::string& db) const {
  if (!std::string_view(db).starts_with(kScheme))
    throw CommandError("Nicht unterstützte Datenbank " + db + ": erwartet wird sqlite:<Pfad>");
  std::filesystem::path path = db.substr(kScheme.size());
  if (path.empty()) throw CommandError("Der Datenbankpfad ist leer");
  refuse_nul(path.string());
  if (path.is_relative()) path = std::filesystem::path(config_folder_) / path;
  // Resolved before anything is created: SQLite would create the file, through a link too.
  ScopedEntry entry = scope_.resolve(path.string(), Reach::write);
  // SQLite writes the file and its sidecars beside it; none of them may be a file the host keeps.
  for (const char* suffix : {"-journal", "-wal", "-shm"})
    scope_.resolve(entry.real_path().string() + suffix, Reach::write);
  struct stat info {};
  if (::fstatat(entry.folder.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    FileDescriptor created(
        ::openat(entry.folder.get(), entry.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!created.valid() || ::fstat(created.get(), &info) != 0)
      throw CommandError("Datenbank " + db + " konnte nicht geöffnet werden", last_system_error());
  }
  // SQLite would wait for a writer on a FIFO forever, and cannot use a folder.
  if (!S_ISREG(info.st_mode)) throw CommandError(std::string(kRefused) + entry.shown.string() + " ist keine Datei");
  FileDescriptor folder = duplicate(entry.folder);
  if (!folder.valid()) throw CommandError("Datenbank " + db + " konnte nicht geöffnet werden", last_system_error());
  return {entry.real_path().string(), FileIdentity{info.st_dev, info.st_ino},
          std::make_shared<const db::DatabaseFile>(std::move(folder), entry.name)};
}

void SqlService::end_abandoned_transactions() {
  std::lock_guard lock(mutex_);
  for (auto& [db, database] : connections_) {
    if (!database) continue;
    // Queued like a statement: after what the gone page sent, before anything of the new one.
    database->main.post([](db::Connection* connection) {
      if (connection != nullptr) end_abandoned_transaction(*connection);
    });
  }
}

void SqlService::call(std::string_view operation, IpcRequest& request) {
  switch (SqlOperation named = find_operation(kSqlOperations, "sql", operation)) {
    case SqlOperation::load:
      return load(request);
    case SqlOperation::execute:
    case SqlOperation::select:
      return run_statement(named, request);
    case SqlOperation::execute_transaction:
      return run_transaction(request);
    case SqlOperation::close:
      return close(request);
  }
}

void SqlService::load(IpcRequest& request) {
  ArgumentReader args("plugin:sql|load", request.args);
  std::string db = args.string("db");
  Resolved file = resolve_path(db);
  std::shared_ptr<LoadedDatabase> database;
  std::shared_ptr<LoadedDatabase> failed;
  {
    std::lock_guard lock(mutex_);
    auto& slot = connections_[db];
    if (!slot || slot->main.failed()) {
      failed = std::move(slot);
      // Another spelling of the same file shares its connection: one connection serves one file.
      for (const auto& [name, loaded] : connections_) {
        if (loaded && !loaded->main.failed() && loaded->identity == file.identity) slot = loaded;
      }
    }
    if (!slot) {
      if (std::count_if(connections_.begin(), connections_.end(), [](const auto& c) { return c.second != nullptr; }) >
          static_cast<std::ptrdiff_t>(kMaxLoadedDatabases)) {
        connections_.erase(db);
        throw CommandError("Es können höchstens " + std::to_string(kMaxLoadedDatabases) +
                           " Datenbanken zugleich geladen sein");
      }
      slot = std::make_shared<LoadedDatabase>(file.file, file.path, file.identity, before_open_);
      if (stopping_) slot->stop_statements();
    }
    database = slot;
  }
  // open_error() is written before the first job runs, on the same thread.
  auto responder = std::make_shared<Responder>(std::move(request.responder));
  database->main.post([db, raw = &database->main, responder](db::Connection* connection) {
    if (connection != nullptr) return responder->resolve(db);
    responder->reject(in_context("Datenbank " + db + " konnte nicht geöffnet werden", raw->open_error()));
  });
}

void SqlService::run_statement(SqlOperation operation, IpcRequest& request) {
  ArgumentReader args(request.name, request.args);
  std::string db = args.string("db");
  std::string query = args.string("query");
  bool select = operation == SqlOperation::select;
  bool background = select && args.decode_optional("background", decode_json_flag).value_or(false);
  args.whole("values");
  // Moved, not copied: the values may be most of what the request holds.
  Json values = request.args.contains("values") ? std::move(request.args["values"]) : Json::array();
  std::shared_ptr<LoadedDatabase> database;
  {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(db);
    if (it == connections_.end()) throw CommandError("Datenbank " + db + " ist nicht geladen");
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

std::shared_ptr<LoadedDatabase> SqlService::loaded(const std::string& db) {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(db);
  if (it == connections_.end()) throw CommandError("database " + db + " is not loaded");
  return it->second;
}

// One job on the main connection, so no other statement of the page runs between its statements.
void SqlService::run_transaction(IpcRequest& request) {
  std::string db = ArgumentReader(request.name, request.args).string("db");
  Json statements = request.args.contains("statements") ? std::move(request.args["statements"]) : Json();
  std::shared_ptr<LoadedDatabase> database = loaded(db);
  auto responder = std::make_shared<Responder>(std::move(request.responder));
  database->main.post([statements = std::move(statements), responder](db::Connection* connection) {
    if (connection == nullptr) return responder->reject("the database is not open");
    answer_with(*responder, [&] { return execute_in_transaction(*connection, statements); });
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
