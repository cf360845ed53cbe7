/*
 * Writes a file through replace_file_atomically after creating its folders, and reports which step
 * failed.
 */
#include "shell/services/atomic_file.h"

#include <string>

#include "common/command_error.h"
#include "common/file_descriptor.h"

namespace tz::shell {

void write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  // On failure create_directories throws std::filesystem::filesystem_error itself, not
  // CommandError.
  std::filesystem::create_directories(path.parent_path());
  ReplaceResult result = replace_file_atomically(path, bytes);
  if (!result) return;
  // Any step other than create or rename is reported as a write failure.
  std::string what = result.failed == ReplaceResult::Step::create   ? "cannot create a temporary file beside "
                     : result.failed == ReplaceResult::Step::rename ? "cannot replace "
                                                                    : "cannot write ";
  throw CommandError(what + path.string(), result.error);
}

}  // namespace tz::shell
