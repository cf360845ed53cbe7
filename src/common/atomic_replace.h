#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/file_descriptor.h"

namespace tz {

struct ReplaceOptions {
  mode_t mode = 0644;
  // Syncs the bytes before the rename, so a power loss leaves the old or the new contents too.
  bool durable = true;
};

// The step a replace failed in, for a message that names it.
enum class ReplaceStep { create, write, rename };

// Writes the bytes to the sibling "<name>.tmp" in `folder` and renames it over `name`, so a reader
// sees either the old or the new contents, never a torn file, and a hard link or a link at `name`
// is replaced rather than written through. A failed replace removes the sibling and, when asked,
// says in `failed_step` where it failed.
std::error_code replace_file_at(const FileDescriptor& folder, std::string_view name, std::string_view bytes,
                                ReplaceOptions options = {}, ReplaceStep* failed_step = nullptr);

// The same for a path: its folder is opened once and the replace acts on that folder.
std::error_code replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                        ReplaceOptions options = {});

}  // namespace tz
