#pragma once

// Syncs in the manner of SQLite's atomic commit: what a later step or the next start relies on
// reaches the disk before that step, and a rename or a new entry is made durable by syncing the
// folder that holds it.

#include <filesystem>
#include <string>
#include <system_error>

#include "common/file_descriptor.h"

namespace tz {

// fsync of the file `name` in `folder`, a link at the name not followed.
std::error_code sync_file_at(const FileDescriptor& folder, const std::string& name);

// fsync of an open folder, also one opened with O_PATH.
std::error_code sync_folder(const FileDescriptor& folder);

// Asks the kernel to start writing the file's changed pages out without waiting, so that a later
// fsync finds less to write. Only a hint: whatever fails here the fsync finds again.
void start_writeback(const FileDescriptor& file);

// fsync of every file and folder below `root` and of `root` itself; links below it are not followed.
std::error_code sync_tree(const std::filesystem::path& root);

}  // namespace tz
