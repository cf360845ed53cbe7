#pragma once

#include <filesystem>
#include <system_error>

namespace tz {

// Copies the bytes and permission bits of `source` into a new file at `target`, replacing a file
// of that name (a new file, so a hard link at the target never sees the bytes). Unlike the
// standard library's copy, a short copy reports the system's own error (a full disk reads
// "No space left on device", not "Input/output error"). A target that exists but is no regular
// file or link is refused with EINVAL; a link there is replaced, not written through. Returns an empty error code on
// success.
std::error_code copy_file_contents(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace tz
