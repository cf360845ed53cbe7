#pragma once

#include <filesystem>

#include "shell/app_folders.h"
#include "shell/services/fs_scope.h"
#include "shell/services/service.h"

namespace tz::shell {

// File access for the page, limited to the scope.
class FsService : public Service {
 public:
  FsService(Executor& executor, const AppFolders& folders, FsScope& scope);
  void call(std::string_view operation, IpcRequest& request) override;

 private:
  Json run(std::string_view operation, IpcRequest& request);
  // Writes land where a final link points, so that target must lie inside the scope too. Writes
  // and removals never reach a file the host keeps.
  enum class Access { read, write, remove };
  std::filesystem::path checked_path(const std::string& command, const Json& args, Access access = Access::read) const;

  Executor& executor_;
  const AppFolders& folders_;
  FsScope& scope_;
};

}  // namespace tz::shell
