#include "backup/live_folder.h"

#include <fcntl.h>

#include "common/command_error.h"

namespace tz::backup {
namespace fs = std::filesystem;

LiveFolder live_folder_at(const fs::path& path) {
  fs::path folder = path.lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();
  fs::path parent = folder.parent_path().empty() ? fs::path(".") : folder.parent_path();
  std::error_code ignored;
  fs::create_directories(parent, ignored);  // an absent parent fails when opened
  FileDescriptor opened(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!opened.valid()) throw CommandError("Ordner konnte nicht gelesen werden", last_system_error());
  return {path, std::make_shared<const FileDescriptor>(std::move(opened)), folder.filename().string()};
}

LiveFolder live_folder_of(OpenedPath opened) {
  if (!opened.folder.valid()) return live_folder_at(opened.path);
  return {opened.path, std::make_shared<const FileDescriptor>(std::move(opened.folder)), std::move(opened.name)};
}

FileDescriptor open_live_folder(const LiveFolder& folder, std::error_code& error) {
  error.clear();
  FileDescriptor opened(
      ::openat(folder.parent->get(), folder.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!opened.valid()) error = last_system_error();
  return opened;
}

}  // namespace tz::backup
