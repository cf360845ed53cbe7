#pragma once

#include <array>
#include <filesystem>

#include "shell/app_folders.h"
#include "shell/services/fs_scope.h"
#include "shell/services/service.h"

namespace tz::shell {

enum class FsOperation { exists, mkdir, read_file, read_text_file, write_file, write_text_file, remove };

inline constexpr auto kFsOperations = std::to_array<NamedOperation<FsOperation>>({
    {"exists", FsOperation::exists},
    {"mkdir", FsOperation::mkdir},
    {"create", {}},
    {"open", {}},
    {"read_dir", {}},
    {"read_file", FsOperation::read_file},
    {"read_text_file", FsOperation::read_text_file},
    {"read_text_file_lines", {}},
    {"read_text_file_lines_next", {}},
    {"write", {}},
    {"write_file", FsOperation::write_file},
    {"write_text_file", FsOperation::write_text_file},
    {"copy_file", {}},
    {"rename", {}},
    {"remove", FsOperation::remove},
    {"truncate", {}},
    {"ftruncate", {}},
});

// File access for the page, limited to the scope.
class FsService : public Service {
 public:
  FsService(Executor& executor, const AppFolders& folders, FsScope& scope);
  void call(std::string_view operation, IpcRequest& request) override;

 private:
  Json run(std::string_view operation, IpcRequest& request);
  // The absolute path a request names, a relative one joined to its base folder.
  std::string checked_path(const std::string& command, const Json& args) const;

  Executor& executor_;
  const AppFolders& folders_;
  FsScope& scope_;
};

}  // namespace tz::shell
