/*
 * Implements the owning descriptor and its helpers. A move goes through release(), which leaves
 * the source at -1, so only one object closes a given number.
 */
#include "common/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tz {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Without this guard a self-move would close fd_ and then keep the closed number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::release() noexcept {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

std::error_code FileDescriptor::close() {
  // Releasing first means the object holds no number even when close fails; an invalid descriptor
  // closes without error.
  int fd = release();
  if (fd < 0 || ::close(fd) == 0) return {};
  return last_system_error();
}

FileDescriptor duplicate(const FileDescriptor& file) { return FileDescriptor(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0)); }

std::error_code last_system_error() { return std::error_code(errno, std::system_category()); }

std::error_code write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return last_system_error();
    // A zero-byte write of a non-empty buffer is reported as a full disk, so the loop cannot spin
    // forever.
    if (written == 0) return std::make_error_code(std::errc::no_space_on_device);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace tz
