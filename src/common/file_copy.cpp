#include "common/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "common/durable.h"
#include "common/file_descriptor.h"

namespace tz {
namespace {

std::error_code copy_bytes(int in, int out) {
  char buffer[256 * 1024];
  for (;;) {
    ssize_t count = ::read(in, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return last_system_error();
    if (count == 0) return {};
    if (auto error = write_all(out, std::string_view(buffer, static_cast<std::size_t>(count)))) return error;
  }
}

// Short whatever the target's name, so the sibling fits where the target does.
std::filesystem::path copy_sibling(const std::filesystem::path& target) {
  std::random_device device;
  std::uniform_int_distribution<unsigned> digit(0, 35);
  std::string name = kCopySiblingPrefix;
  for (int i = 0; i < 12; ++i) name += "0123456789abcdefghijklmnopqrstuvwxyz"[digit(device)];
  return target.parent_path() / (name + kCopySiblingSuffix);
}

}  // namespace

std::error_code copy_file_contents(const std::filesystem::path& source, const std::filesystem::path& target) {
  // A FIFO planted in a source folder is refused by its type below instead of blocking the open.
  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!in.valid()) return last_system_error();
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) return last_system_error();
  if (!S_ISREG(info.st_mode)) return std::make_error_code(std::errc::invalid_argument);

  struct stat existing {};
  if (::lstat(target.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
      return std::make_error_code(std::errc::invalid_argument);
    if (::unlink(target.c_str()) != 0) return last_system_error();
  } else if (errno != ENOENT) {
    return last_system_error();
  }
  FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777));
  if (!out.valid()) return last_system_error();
  if (auto error = copy_bytes(in.get(), out.get())) {
    ::unlink(target.c_str());
    return error;
  }
  if (::fchmod(out.get(), info.st_mode & 07777) != 0) return last_system_error();
  if (std::error_code error = out.close()) {
    ::unlink(target.c_str());
    return error;
  }
  return {};
}

std::error_code replace_with_copy(const std::filesystem::path& source, const std::filesystem::path& target) {
  struct stat existing {};
  bool replaces = false;
  if (::lstat(target.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
      return std::make_error_code(std::errc::invalid_argument);
    replaces = true;
  } else if (errno != ENOENT) {
    return last_system_error();
  }
  const std::filesystem::path sibling = copy_sibling(target);
  std::error_code error = copy_file_contents(source, sibling);
  if (!error && replaces) error = sync_path(sibling);
  if (!error && ::rename(sibling.c_str(), target.c_str()) != 0) error = last_system_error();
  if (error) ::unlink(sibling.c_str());
  return error;
}

}  // namespace tz
