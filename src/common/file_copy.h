#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "common/file_descriptor.h"

namespace tz {

// Copies the bytes and permission bits of `source` into a new file at `target`, replacing a file
// of that name (a new file, so a hard link at the target never sees the bytes). Unlike the
// standard library's copy, a short copy reports the system's own error (a full disk reads
// "No space left on device", not "Input/output error"). A target that exists but is no regular
// file or link is refused with EINVAL; a link there is replaced, not written through. Returns an empty error code on
// success.
std::error_code copy_file_contents(const std::filesystem::path& source, const std::filesystem::path& target);

// The prefix and suffix of the hidden sibling `replace_with_copy` writes before its rename.
inline constexpr const char* kCopySiblingPrefix = ".tz-copy-";
inline constexpr const char* kCopySiblingSuffix = ".tmp";

// Like `copy_file_contents`, but the copy is written to a hidden sibling and renamed over `target`
// only when whole: a failure or a kill at any moment leaves a file already at `target` as it was.
// A replaced file's copy is synced before the rename, so a power loss cannot trade it for a torn one.
std::error_code replace_with_copy(const std::filesystem::path& source, const std::filesystem::path& target);

// The same two from a file open for reading into the entry `name` of `folder` (also an O_PATH one): the
// target is reached beneath the folder, a link at its name replaced and never followed.
std::error_code copy_file_contents(const FileDescriptor& source, const FileDescriptor& folder, const std::string& name);
std::error_code replace_with_copy(const FileDescriptor& source, const FileDescriptor& folder, const std::string& name);

}  // namespace tz
