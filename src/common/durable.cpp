#include "common/durable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/file_descriptor.h"

namespace tz {
namespace fs = std::filesystem;

std::error_code sync_path(const fs::path& path) {
  FileDescriptor fd(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.valid()) return last_system_error();
  if (::fsync(fd.get()) != 0) return last_system_error();
  return fd.close();
}

std::error_code sync_file_at(const FileDescriptor& folder, const std::string& name) {
  FileDescriptor fd(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return last_system_error();
  if (::fsync(fd.get()) != 0) return last_system_error();
  return fd.close();
}

std::error_code sync_folder(const FileDescriptor& folder) {
  FileDescriptor fd(::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return last_system_error();
  if (::fsync(fd.get()) != 0) return last_system_error();
  return fd.close();
}

std::error_code sync_parent_folder(const fs::path& path) { return sync_path(path.parent_path()); }

void start_writeback(const fs::path& file) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.valid()) ::sync_file_range(fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

namespace {

// The fsyncs that follow then wait for writes already under way side by side instead of starting
// them one file at a time.
void start_writeback_of_each(const std::vector<fs::path>& files) {
  for (const fs::path& file : files) start_writeback(file);
}

}  // namespace

std::error_code sync_tree(const fs::path& root) {
  std::error_code error;
  // Files first, folders after them, so each folder is synced once its entries are.
  std::vector<fs::path> files, folders;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    fs::file_status status = it->symlink_status(error);
    if (error) return error;
    if (fs::is_directory(status)) {
      folders.push_back(it->path());
    } else if (fs::is_regular_file(status)) {
      files.push_back(it->path());
    }
  }
  if (error) return error;
  start_writeback_of_each(files);
  for (const fs::path& file : files) {
    if ((error = sync_path(file))) return error;
  }
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    if ((error = sync_path(*folder))) return error;
  }
  // The folder the listing went through: `root` may be a name that reaches it, such as its /proc entry.
  FileDescriptor fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return last_system_error();
  if (::fsync(fd.get()) != 0) return last_system_error();
  return fd.close();
}

}  // namespace tz
