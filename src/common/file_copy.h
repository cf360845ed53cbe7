#pragma once

#include <sys/types.h>

#include <string>
#include <system_error>

#include "common/atomic_replace.h"
#include "common/file_descriptor.h"

namespace tz {

// Copies the bytes and permission bits of the file open as `source` into a new entry `name` of
// `folder` (also an O_PATH one), replacing a file of that name (a new file, so a hard link at the
// target never sees the bytes): the target is reached beneath the folder, a link at its name replaced
// and never followed. Unlike the standard library's copy, a short copy reports the system's own error
// (a full disk reads "No space left on device", not "Input/output error"). A source that is no
// regular file, or a target that exists but is no regular file or link, is refused with EINVAL
// before anything is written.
std::error_code copy_file_contents(const FileDescriptor& source, const FileDescriptor& folder, const std::string& name);

// Like `copy_file_contents`, but the copy takes the target's place in one rename, only when whole: a
// failure or a kill at any moment leaves a file already at `name` as it was. `options` other than the
// mode, which is the source's, say whether the copy is synced before the rename and recorded.
std::error_code replace_with_copy(const FileDescriptor& source, const FileDescriptor& folder, const std::string& name,
                                  ReplaceOptions options);

// The permission bits of the file open as `source`; EINVAL when it is no regular file (a FIFO, a folder).
std::error_code regular_file_mode(const FileDescriptor& source, mode_t& mode);

// Every byte from the read position of `source` to its end, written to `target`.
std::error_code copy_file_bytes(const FileDescriptor& source, int target);

}  // namespace tz
