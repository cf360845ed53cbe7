#include "common/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/durable.h"

namespace tz {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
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
  int fd = release();
  if (fd < 0 || ::close(fd) == 0) return {};
  return last_system_error();
}

std::error_code last_system_error() { return std::error_code(errno, std::system_category()); }

std::error_code write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return last_system_error();
    if (written == 0) return std::make_error_code(std::errc::no_space_on_device);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

ReplaceResult replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                      ReplaceOptions options) {
  using Step = ReplaceResult::Step;
  std::string temporary = path.string() + ".tmp";
  // A sibling left by a killed write, or a link planted there, is never written through.
  ::unlink(temporary.c_str());
  FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, options.mode));
  if (!file.valid()) return {Step::create, last_system_error()};
  auto failed = [&](Step step, std::error_code error) {
    file.close();
    ::unlink(temporary.c_str());
    return ReplaceResult{step, error};
  };
  if (auto error = write_all(file.get(), bytes)) return failed(Step::write, error);
  if (::fchmod(file.get(), options.mode) != 0) return failed(Step::write, last_system_error());
  if (options.durable && ::fsync(file.get()) != 0) return failed(Step::write, last_system_error());
  if (auto error = file.close()) return failed(Step::write, error);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return failed(Step::rename, last_system_error());
  // The new contents are in place; a failed folder sync only leaves the rename less durable.
  if (options.durable) sync_parent_folder(path);
  return {};
}

}  // namespace tz
