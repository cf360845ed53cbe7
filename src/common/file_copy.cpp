#include "common/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tz {
namespace {

std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::error_code write_all(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t written = ::write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return last_error();
    if (written == 0) return std::make_error_code(std::errc::no_space_on_device);
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return {};
}

std::error_code copy_bytes(int in, int out) {
  char buffer[256 * 1024];
  for (;;) {
    ssize_t count = ::read(in, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return last_error();
    if (count == 0) return {};
    if (auto error = write_all(out, buffer, static_cast<std::size_t>(count))) return error;
  }
}

}  // namespace

std::error_code copy_file_contents(const std::filesystem::path& source, const std::filesystem::path& target) {
  Descriptor in{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) return last_error();
  struct stat info {};
  if (::fstat(in.fd, &info) != 0) return last_error();
  if (!S_ISREG(info.st_mode)) return std::make_error_code(std::errc::invalid_argument);

  struct stat existing {};
  if (::lstat(target.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
      return std::make_error_code(std::errc::invalid_argument);
    if (::unlink(target.c_str()) != 0) return last_error();
  } else if (errno != ENOENT) {
    return last_error();
  }
  Descriptor out{::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777)};
  if (out.fd < 0) return last_error();
  if (auto error = copy_bytes(in.fd, out.fd)) {
    ::unlink(target.c_str());
    return error;
  }
  if (::fchmod(out.fd, info.st_mode & 07777) != 0) return last_error();
  int fd = out.fd;
  out.fd = -1;
  if (::close(fd) != 0) {
    std::error_code error = last_error();
    ::unlink(target.c_str());
    return error;
  }
  return {};
}

}  // namespace tz
