#pragma once

#include <string>
#include <system_error>

#include "common/file_descriptor.h"

namespace tz {

// Removes the entry `name` of `folder`, a folder with everything below it. Links are removed
// themselves, never followed, and every step acts on the folder found by the step before. A tree
// that reaches onto another mount (EXDEV) is found so before anything of it is removed.
std::error_code remove_tree_at(const FileDescriptor& folder, const std::string& name);

}  // namespace tz
