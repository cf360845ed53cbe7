#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/file_descriptor.h"

namespace tz {

// Reads a whole regular file, at most `limit` bytes (EFBIG beyond). Opened without blocking and
// checked after opening, so a FIFO or a device in the file's place is refused (EINVAL), not waited on.
std::error_code read_regular_file(const FileDescriptor& file, std::string& bytes, std::size_t limit);
// The same for a path; a final link is not followed (ELOOP).
std::error_code read_regular_file(const std::filesystem::path& path, std::string& bytes, std::size_t limit);

}  // namespace tz
