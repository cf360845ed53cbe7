#pragma once

#include <filesystem>
#include <string_view>

namespace tz::shell {

// Writes the file through a temporary sibling that is synced and renamed over it, so a reader
// sees either the old or the new contents, never a torn file. Failures throw CommandError.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tz::shell
