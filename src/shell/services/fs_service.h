#pragma once

#include <functional>
#include <string>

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

// Whether `name` in `folder` is one of the installation's own files that no write replaces: the database
// and what belongs beside it, the safety backups and, `with_images`, the image folders and their files.
using OwnFileCheck = std::function<bool(const FileDescriptor& folder, const std::string& name, bool with_images)>;

// File access for the page, limited to the scope.
class FsService : public Service {
 public:
  FsService(Executor& executor, const AppFolders& folders, FsScope& scope, OwnFileCheck own_files = {});
  void call(std::string_view operation, IpcRequest& request) override;

 private:
  Json run(std::string_view operation, IpcRequest& request);
  // The absolute path a request names, a relative one joined to its base folder.
  std::string checked_path(const std::string& command, const Json& args) const;
  ScopedEntry refuse_own_file(ScopedEntry entry) const;

  Executor& executor_;
  const AppFolders& folders_;
  FsScope& scope_;
  OwnFileCheck own_files_;
};

}  // namespace tz::shell
