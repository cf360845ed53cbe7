#pragma once

#include <system_error>

#include "common/file_descriptor.h"

namespace tz {

// EXDEV when anything below `folder` (also an O_PATH descriptor) lies on another mount than the folder
// itself: a bind mount, FUSE or a network share inside is someone else's folder, whatever its name.
// Links are looked at themselves, never followed.
std::error_code tree_on_one_mount(const FileDescriptor& folder);

// EXDEV when `inner` lies on another mount than `outer`.
std::error_code same_mount(const FileDescriptor& outer, const FileDescriptor& inner);

}  // namespace tz
