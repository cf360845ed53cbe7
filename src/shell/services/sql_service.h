#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/work_queue.h"
#include "database/database_file.h"
#include "shell/services/fs_scope.h"
#include "shell/services/service.h"

namespace tz::shell {

struct LoadedDatabase;

enum class SqlOperation { load, execute, execute_transaction, select, close };

inline constexpr auto kSqlOperations = std::to_array<NamedOperation<SqlOperation>>({
    {"load", SqlOperation::load},
    {"execute", SqlOperation::execute},
    {"execute_transaction", SqlOperation::execute_transaction},
    {"select", SqlOperation::select},
    {"close", SqlOperation::close},
});

// SQLite for the page: one connection per loaded database, each fed in FIFO order by a worker
// thread of its own, so the page's statements never race each other. A select marked as a background
// read goes instead to a few read-only connections of the same file, which serve such reads side by side.
class SqlService : public Service {
 public:
  // `before_open` runs before a database is opened (it finishes an interrupted restore of it).
  SqlService(std::string config_folder, const FsScope& scope, std::function<void(const std::string&)> before_open = {});
  ~SqlService() override;

  void call(std::string_view operation, IpcRequest& request) override;
  // At shut-down: interrupts running statements (after a short grace), now and in databases loaded later.
  void stop_statements();
  // A new page starts (its document was asked for): rolls back the transactions the page before left open.
  void end_abandoned_transactions();

 private:
  void load(IpcRequest& request);
  void run_statement(SqlOperation operation, IpcRequest& request);
  void run_transaction(IpcRequest& request);
  std::shared_ptr<LoadedDatabase> loaded(const std::string& db);
  void close(IpcRequest& request);
  struct Resolved {
    std::string path;  // where the kernel found the file, links resolved
    FileIdentity identity;
    std::shared_ptr<const db::DatabaseFile> file;
  };
  // Creates a missing database file, beneath the scope root that holds it.
  Resolved resolve_path(const std::string& db) const;

  std::string config_folder_;
  const FsScope& scope_;
  std::function<void(const std::string&)> before_open_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<LoadedDatabase>> connections_;
  bool stopping_ = false;
  // Closing waits for a database's queued statements and its connections, so it runs here, never on the
  // thread that delivered the request. Last, so the closes still queued finish before anything else goes.
  WorkQueue<> closer_{1, {}, ThreadStart::on_demand};
};

}  // namespace tz::shell
