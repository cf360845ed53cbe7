#include "common/durable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/file_descriptor.h"
#include "common/folder_listing.h"

namespace tz {
namespace fs = std::filesystem;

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

void start_writeback(const FileDescriptor& file) { ::sync_file_range(file.get(), 0, 0, SYNC_FILE_RANGE_WRITE); }

namespace {

// The regular files and the folders `folder` lists, links not followed.
std::error_code list_entries(const FileDescriptor& folder, std::vector<std::string>& files,
                             std::vector<std::string>& folders) {
  std::vector<ListedEntry> entries;
  if (auto error = list_folder(folder, entries)) return error;
  for (ListedEntry& entry : entries) {
    if (entry.type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(folder.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return last_system_error();
      entry.type = IFTODT(info.st_mode);
    }
    if (entry.type == DT_REG) files.push_back(std::move(entry.name));
    if (entry.type == DT_DIR) folders.push_back(std::move(entry.name));
  }
  return {};
}

// fsync of the files, then of the folders below, then of the folder itself; every entry is opened
// beneath the folder that lists it. The writeback of all files starts first, so that the fsyncs wait
// for writes already under way side by side instead of starting them one file at a time.
std::error_code sync_folder_tree(const FileDescriptor& folder) {
  std::vector<std::string> files, folders;
  if (auto error = list_entries(folder, files, folders)) return error;
  for (const std::string& name : files) {
    FileDescriptor fd(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.valid()) ::sync_file_range(fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  for (const std::string& name : files) {
    if (auto error = sync_file_at(folder, name)) return error;
  }
  for (const std::string& name : folders) {
    FileDescriptor inner(::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!inner.valid()) return last_system_error();
    if (auto error = sync_folder_tree(inner)) return error;
  }
  if (::fsync(folder.get()) != 0) return last_system_error();
  return {};
}

}  // namespace

std::error_code sync_tree(const fs::path& root) {
  // `root` may be a name that reaches the folder, such as its /proc entry.
  FileDescriptor fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return last_system_error();
  if (auto error = sync_folder_tree(fd)) return error;
  return fd.close();
}

}  // namespace tz
