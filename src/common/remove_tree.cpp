/*
 * Deletes a file or a whole folder tree beneath an open folder, acting only through descriptors
 * and relative names. The entry point checks that the tree stays on its parent's mount and records
 * that mount. A recursive walk then unlinks non-folders and rechecks each folder's mount. It
 * empties each folder depth first before removing it.
 */
#include "common/remove_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "common/folder_listing.h"
#include "common/mount_check.h"
#include "common/open_beneath.h"

namespace tz {
namespace {

std::error_code cross_device() { return std::make_error_code(std::errc::cross_device_link); }

std::error_code remove_checked(const FileDescriptor& folder, const std::string& name, const MountIdentity& mount) {
  struct stat info {};
  if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return last_system_error();
  if (!S_ISDIR(info.st_mode))
    return ::unlinkat(folder.get(), name.c_str(), 0) == 0 ? std::error_code() : last_system_error();
  FileDescriptor inner(::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!inner.valid()) return last_system_error();
  // Checked again on the way down: a mount made since the check is still not entered.
  MountIdentity found;
  if (auto error = mount_of(inner, found)) return error;
  // A mismatch stops the walk with EXDEV, and entries already removed stay removed.
  if (found != mount) return cross_device();
  std::vector<ListedEntry> entries;
  if (auto error = list_folder(inner, entries)) return error;
  for (const ListedEntry& entry : entries) {
    if (auto error = remove_checked(inner, entry.name, mount)) return error;
  }
  // This runs only after everything below is gone, since AT_REMOVEDIR removes only an empty
  // folder.
  return ::unlinkat(folder.get(), name.c_str(), AT_REMOVEDIR) == 0 ? std::error_code() : last_system_error();
}

}  // namespace

std::error_code remove_tree_at(const FileDescriptor& folder, const std::string& name) {
  struct stat info {};
  if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return last_system_error();
  // A plain file or a link is unlinked at once, with no mount checks.
  if (!S_ISDIR(info.st_mode))
    return ::unlinkat(folder.get(), name.c_str(), 0) == 0 ? std::error_code() : last_system_error();
  FileDescriptor top(::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!top.valid()) return last_system_error();
  if (auto error = same_mount(folder, top)) return error;
  if (auto error = tree_on_one_mount(top)) return error;
  MountIdentity mount;
  if (auto error = mount_of(top, mount)) return error;
  return remove_checked(folder, name, mount);
}

}  // namespace tz
