#include "common/durable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/file_descriptor.h"

namespace tz {
namespace fs = std::filesystem;

std::error_code sync_path(const fs::path& path) {
  FileDescriptor fd(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) return last_system_error();
  if (::fsync(fd.get()) != 0) return last_system_error();
  return fd.close();
}

std::error_code sync_parent_folder(const fs::path& path) { return sync_path(path.parent_path()); }

std::error_code sync_tree(const fs::path& root) {
  std::error_code error;
  // Files first, folders after them, so each folder is synced once its entries are.
  std::vector<fs::path> folders;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    fs::file_status status = it->symlink_status(error);
    if (error) return error;
    if (fs::is_directory(status)) {
      folders.push_back(it->path());
    } else if (fs::is_regular_file(status)) {
      if ((error = sync_path(it->path()))) return error;
    }
  }
  if (error) return error;
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    if ((error = sync_path(*folder))) return error;
  }
  return sync_path(root);
}

}  // namespace tz
