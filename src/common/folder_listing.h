#pragma once

#include <dirent.h>

#include <string>
#include <system_error>
#include <vector>

#include "common/file_descriptor.h"

namespace tz {

// An entry a folder lists: its name and its type as the listing gives it (DT_REG, DT_DIR, DT_LNK, ...;
// DT_UNKNOWN where the file system does not say).
struct ListedEntry {
  std::string name;
  unsigned char type;
};

// The entries of `folder` (also an O_PATH descriptor) but "." and "..", listed through a descriptor of
// its own, so the folder's own descriptor keeps its place.
std::error_code list_folder(const FileDescriptor& folder, std::vector<ListedEntry>& entries);

}  // namespace tz
