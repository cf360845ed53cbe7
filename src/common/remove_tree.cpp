#include "common/remove_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "common/folder_listing.h"

namespace tz {
namespace {

std::error_code remove_entries(const FileDescriptor& folder) {
  std::vector<ListedEntry> entries;
  if (auto error = list_folder(folder, entries)) return error;
  for (const ListedEntry& entry : entries) {
    if (auto error = remove_tree_at(folder, entry.name)) return error;
  }
  return {};
}

}  // namespace

std::error_code remove_tree_at(const FileDescriptor& folder, const std::string& name) {
  struct stat info {};
  if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return last_system_error();
  if (!S_ISDIR(info.st_mode))
    return ::unlinkat(folder.get(), name.c_str(), 0) == 0 ? std::error_code() : last_system_error();
  FileDescriptor inner(::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!inner.valid()) return last_system_error();
  if (auto error = remove_entries(inner)) return error;
  return ::unlinkat(folder.get(), name.c_str(), AT_REMOVEDIR) == 0 ? std::error_code() : last_system_error();
}

}  // namespace tz
