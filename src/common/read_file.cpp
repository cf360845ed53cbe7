/*
 * Reads a whole regular file into a string under a byte limit. The path form opens the file
 * without following a final link. It then hands the handle to the descriptor form, which reopens
 * it for reading before anything is checked or read.
 */
#include "common/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/open_beneath.h"

namespace tz {

std::error_code read_regular_file(const FileDescriptor& file, std::string& bytes, std::size_t limit) {
  bytes.clear();
  std::error_code error;
  FileDescriptor opened = reopen(file, O_RDONLY | O_NONBLOCK, error);
  if (error) return error;
  struct stat info {};
  if (::fstat(opened.get(), &info) != 0) return last_system_error();
  // The type is checked on the reopened descriptor itself, so the object read is the one that was
  // checked.
  if (!S_ISREG(info.st_mode)) return std::make_error_code(std::errc::invalid_argument);
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(opened.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_system_error();
    if (n == 0) return {};
    // Checked before appending, so bytes never grows past limit. With limit 0 any nonempty file
    // fails while an empty one succeeds, and on failure bytes keeps what was read so far.
    if (bytes.size() + static_cast<std::size_t>(n) > limit) return std::make_error_code(std::errc::file_too_large);
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

std::error_code read_regular_file(const std::filesystem::path& path, std::string& bytes, std::size_t limit) {
  FileDescriptor file(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!file.valid()) return last_system_error();
  return read_regular_file(file, bytes, limit);
}

}  // namespace tz
