#include "common/remove_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace tz {
namespace {

struct CloseFolder {
  void operator()(DIR* listing) const { ::closedir(listing); }
};

std::error_code remove_entries(const FileDescriptor& folder) {
  FileDescriptor listed(::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listed.valid()) return last_system_error();
  std::unique_ptr<DIR, CloseFolder> listing(::fdopendir(listed.get()));
  if (!listing) return last_system_error();
  listed.release();  // owned by the listing now
  std::vector<std::string> names;
  errno = 0;
  while (dirent* entry = ::readdir(listing.get())) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
  if (errno != 0) return last_system_error();
  for (const std::string& name : names) {
    if (auto error = remove_tree_at(folder, name)) return error;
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
