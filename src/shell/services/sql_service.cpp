#include "shell/services/sql_service.h"

#include <filesystem>
#include <system_error>

#include "ipc/argument_reader.h"
#include "shell/services/sql_connection_worker.h"

namespace tz::shell {
namespace {

constexpr std::string_view kScheme = "sqlite:";

}  // namespace

SqlService::SqlService(std::string config_folder, const FsScope& scope,
                       std::function<void(const std::string&)> before_open)
    : config_folder_(std::move(config_folder)), scope_(scope), before_open_(std::move(before_open)) {}

SqlService::~SqlService() = default;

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
    throw CommandError("forbidden database " + db + ": " + error.code().message());
  }
  if (!scope_.allows(target)) {
    throw CommandError("forbidden database " + db + ": " + path.lexically_normal().string() +
                       " lies outside the folders the app may use");
  }
  if (relative) std::filesystem::create_directories(config_folder_);
  return target.string();
}

void SqlService::call(std::string_view operation, IpcRequest& request) {
  if (operation == "load") return load(request);
  if (operation == "execute" || operation == "select") return run_statement(operation, request);
  if (operation == "close") return close(request);
  operation_not_supported("sql", operation);
}

void SqlService::load(IpcRequest& request) {
  ArgumentReader args("plugin:sql|load", request.args);
  std::string db = args.string("db");
  std::string path = resolve_path(db);
  std::shared_ptr<SqlConnectionWorker> worker;
  std::shared_ptr<SqlConnectionWorker> failed;
  {
    std::lock_guard lock(mutex_);
    auto& slot = connections_[db];
    if (!slot || slot->failed()) {
      failed = std::move(slot);
      slot = std::make_shared<SqlConnectionWorker>(path, before_open_);
    }
    worker = slot;
  }
  // open_error() is written before the first job runs, on the same thread.
  auto responder = std::make_shared<Responder>(std::move(request.responder));
  worker->post([db, raw = worker.get(), responder](sqlite3* handle) {
    if (handle != nullptr) return responder->resolve(db);
    responder->reject("error opening database " + db + ": " + raw->open_error());
  });
}

void SqlService::run_statement(std::string_view operation, IpcRequest& request) {
  ArgumentReader args(request.name, request.args);
  std::string db = args.string("db");
  std::string query = args.string("query");
  Json values = request.args.contains("values") ? request.args["values"] : Json::array();
  std::shared_ptr<SqlConnectionWorker> worker;
  {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(db);
    if (it == connections_.end()) throw CommandError("database " + db + " is not loaded");
    worker = it->second;
  }
  bool select = operation == "select";
  auto responder = std::make_shared<Responder>(std::move(request.responder));
  worker->post([select, query = std::move(query), values = std::move(values), responder](sqlite3* handle) {
    if (handle == nullptr) return responder->reject("the database is not open");
    if (!select) {
      return answer_with(*responder, [&] {
        db::Statement statement = prepare_single_statement(handle, query);
        bind_sql_values(statement.handle(), values);
        return execute_statement(handle, statement.handle());
      });
    }
    // Large results are written as text directly; building the JSON tree first cost more than the query.
    try {
      db::Statement statement = prepare_single_statement(handle, query);
      bind_sql_values(statement.handle(), values);
      responder->resolve_json_text(select_rows_json(handle, statement.handle()));
    } catch (const std::exception& error) {
      responder->reject(error.what());
    }
  });
}

void SqlService::close(IpcRequest& request) {
  std::optional<std::string> db;
  if (request.args.contains("db") && !request.args["db"].is_null())
    db = ArgumentReader(request.name, request.args).string("db");
  std::vector<std::shared_ptr<SqlConnectionWorker>> closing;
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
  // Dropping a worker waits for its queued statements and closes the file; only then answer.
  std::thread([closing = std::move(closing), responder = std::move(request.responder)]() mutable {
    closing.clear();
    responder.resolve(true);
  }).detach();
}

}  // namespace tz::shell
