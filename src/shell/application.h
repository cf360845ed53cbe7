#pragma once

#include <filesystem>
#include <memory>

#include "ipc/executor.h"
#include "shell/app_folders.h"
#include "shell/command_paths.h"
#include "shell/permissions.h"
#include "shell/router.h"
#include "shell/services/dialog_backend.h"
#include "shell/services/fs_scope.h"

namespace tz::shell {

// The fixed configuration of the application: folders, permissions and the file-system scope.
struct ApplicationContext {
  AppFolders folders;
  PermissionSet permissions;
  std::vector<std::filesystem::path> scope_folders;
  std::filesystem::path grants_file;
};

// Throws when the embedded page is missing.
ApplicationContext build_application_context();

// The services of the page behind one router; shared by the window and the test host.
class ShellApplication {
 public:
  ShellApplication(ApplicationContext context, DialogBackend& dialogs, OpenerBackend& opener);
  ~ShellApplication();

  IpcRouter& router() { return router_; }
  const AppFolders& folders() const { return context_.folders; }

 private:
  ApplicationContext context_;
  FsScope scope_;
  CommandPaths command_paths_;
  IpcRouter router_;
  // Declared last so it is stopped first: its queued tasks still use the services.
  Executor executor_;
};

}  // namespace tz::shell
