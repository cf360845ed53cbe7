#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "common/statement_bounds.h"
#include "common/stop_signal.h"
#include "ipc/executor.h"
#include "shell/app_folders.h"
#include "shell/command_paths.h"
#include "shell/permissions.h"
#include "shell/router.h"
#include "shell/services/dialog_backend.h"
#include "shell/services/fs_scope.h"

namespace tz::shell {

class SqlService;

// The fixed configuration of the application: folders, permissions and the file-system scope.
struct ApplicationContext {
  AppFolders folders;
  PermissionSet permissions;
  std::vector<std::filesystem::path> scope_folders;
  std::filesystem::path grants_file;
  // Records of temporary paths outside the app's folders, for the next start to clean up.
  std::filesystem::path pending_temporaries;
  // How long one step of a command's statement may run.
  std::chrono::milliseconds command_step_limit = kCommandStepLimit;
};

// Throws when the embedded page is missing.
ApplicationContext build_application_context();

// The services of the page behind one router; shared by the window and the test host.
class ShellApplication {
 public:
  ShellApplication(ApplicationContext context, DialogBackend& dialogs, OpenerBackend& opener);
  ~ShellApplication();

  IpcRouter& router() { return router_; }
  // Interrupts the running SQL statements, the page's and the commands', so that shutting down waits for
  // none of them.
  void stop_statements();
  // The page's document was asked for: a new page starts, and the one before it is gone.
  void page_document_requested();
  const AppFolders& folders() const { return context_.folders; }

 private:
  // True the first time a database is opened in this run of the program.
  bool first_open_this_run(const std::string& database);

  ApplicationContext context_;
  std::mutex opened_mutex_;
  std::set<std::string> opened_databases_;
  FsScope scope_;
  CommandPaths command_paths_;
  StopSignal command_stop_;
  IpcRouter router_;
  SqlService* sql_ = nullptr;
  // Declared last so it is stopped first: its queued tasks still use the services.
  Executor executor_;
};

}  // namespace tz::shell
