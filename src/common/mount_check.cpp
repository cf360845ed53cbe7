/*
 * Checks that a folder tree stays on the folder's own mount. It takes the root's MountIdentity,
 * then recurses through list_folder, opening each entry O_PATH without following links and
 * comparing its mount. Only real folders are descended into.
 */
#include "common/mount_check.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "common/folder_listing.h"
#include "common/open_beneath.h"

namespace tz {
namespace {

std::error_code cross_device() { return std::make_error_code(std::errc::cross_device_link); }

std::error_code below_on_mount(const FileDescriptor& folder, const MountIdentity& mount) {
  std::vector<ListedEntry> entries;
  if (auto error = list_folder(folder, entries)) return error;
  for (const ListedEntry& entry : entries) {
    FileDescriptor inner(::openat(folder.get(), entry.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!inner.valid()) return last_system_error();
    MountIdentity found;
    if (auto error = mount_of(inner, found)) return error;
    // The mount is compared before the folder test, so a file or link bound from elsewhere fails
    // as well.
    if (found != mount) return cross_device();
    struct stat info {};
    if (::fstat(inner.get(), &info) != 0) return last_system_error();
    // With O_PATH and O_NOFOLLOW a link opens as itself, so S_ISDIR is false for it and it is
    // never descended.
    if (!S_ISDIR(info.st_mode)) continue;
    if (auto error = below_on_mount(inner, mount)) return error;
  }
  return {};
}

}  // namespace

std::error_code tree_on_one_mount(const FileDescriptor& folder) {
  MountIdentity mount;
  if (auto error = mount_of(folder, mount)) return error;
  return below_on_mount(folder, mount);
}

std::error_code same_mount(const FileDescriptor& outer, const FileDescriptor& inner) {
  MountIdentity one;
  MountIdentity other;
  if (auto error = mount_of(outer, one)) return error;
  if (auto error = mount_of(inner, other)) return error;
  return one == other ? std::error_code() : cross_device();
}

}  // namespace tz
