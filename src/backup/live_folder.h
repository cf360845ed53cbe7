#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "common/file_descriptor.h"
#include "ipc/path_policy.h"

namespace tz::backup {

// A live image folder as a restore reaches it: by its name beneath the folder that holds it, which the
// path check opened, so that setting it aside, replacing it and putting it back never follow a link
// put in its place.
struct LiveFolder {
  std::filesystem::path path;                    // for messages and the journal
  std::shared_ptr<const FileDescriptor> parent;  // the folder that holds it (O_PATH)
  std::string name;                              // its name there
};

// The live folder at `path`, the folder that holds it opened by its path (created when missing).
// Throws CommandError.
LiveFolder live_folder_at(const std::filesystem::path& path);

// The live folder as the path check opened it; by its path when no check opened it.
LiveFolder live_folder_of(OpenedPath opened);

// The folder itself (O_PATH), a link in its place not followed; the error when it is missing or no folder.
FileDescriptor open_live_folder(const LiveFolder& folder, std::error_code& error);

}  // namespace tz::backup
