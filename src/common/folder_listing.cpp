/*
 * Lists a folder through a read descriptor of "." opened afresh from the given one, so the
 * caller's descriptor (O_PATH too) is neither used up nor moved. Names are appended to what
 * `entries` already holds.
 */
#include "common/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace tz {
namespace {

struct CloseListing {
  void operator()(DIR* listing) const { ::closedir(listing); }
};

}  // namespace

std::error_code list_folder(const FileDescriptor& folder, std::vector<ListedEntry>& entries) {
  FileDescriptor listed(::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listed.valid()) return last_system_error();
  std::unique_ptr<DIR, CloseListing> listing(::fdopendir(listed.get()));
  if (!listing) return last_system_error();
  // fdopendir took the descriptor, so it is released here to leave closedir as its only closer.
  listed.release();  // owned by the listing now
  for (;;) {
    errno = 0;
    const dirent* found = ::readdir(listing.get());
    // readdir returns null both at the end and on failure; only errno, cleared before each call,
    // tells them apart.
    if (!found) return errno == 0 ? std::error_code() : last_system_error();
    if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0) continue;
    entries.push_back({found->d_name, found->d_type});
  }
}

}  // namespace tz
