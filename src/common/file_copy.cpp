#include "common/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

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
std::string copy_sibling_name() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> digit(0, 35);
  std::string name = kCopySiblingPrefix;
  for (int i = 0; i < 12; ++i) name += "0123456789abcdefghijklmnopqrstuvwxyz"[digit(device)];
  return name + kCopySiblingSuffix;
}

// Whether `name` in `folder` is there; what is there must be a file or a link, which a copy may replace.
std::error_code replaceable_entry(const FileDescriptor& folder, const std::string& name, bool& present) {
  struct stat existing {};
  present = false;
  if (::fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? std::error_code() : last_system_error();
  if (!S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
    return std::make_error_code(std::errc::invalid_argument);
  present = true;
  return {};
}

// A FIFO planted in a source folder is refused by its type instead of read, before a target is touched.
std::error_code source_mode(const FileDescriptor& source, mode_t& mode) {
  struct stat info {};
  if (::fstat(source.get(), &info) != 0) return last_system_error();
  if (!S_ISREG(info.st_mode)) return std::make_error_code(std::errc::invalid_argument);
  mode = info.st_mode & 07777;
  return {};
}

// Writes the source's bytes into a new entry `name`; what failed leaves no entry of that name.
std::error_code write_new_copy(const FileDescriptor& source, mode_t mode, const FileDescriptor& folder,
                               const std::string& name, bool synced) {
  FileDescriptor out(::openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!out.valid()) return last_system_error();
  std::error_code error = copy_bytes(source.get(), out.get());
  if (!error && ::fchmod(out.get(), mode) != 0) error = last_system_error();
  if (!error && synced && ::fsync(out.get()) != 0) error = last_system_error();
  if (!error) error = out.close();
  if (error) ::unlinkat(folder.get(), name.c_str(), 0);
  return error;
}

FileDescriptor open_source(const std::filesystem::path& source, std::error_code& error) {
  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!in.valid()) error = last_system_error();
  return in;
}

FileDescriptor open_target_folder(const std::filesystem::path& target, std::error_code& error) {
  const std::filesystem::path parent = target.parent_path().empty() ? "." : target.parent_path();
  FileDescriptor folder(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) error = last_system_error();
  return folder;
}

template <typename Copy>
std::error_code copy_by_path(const std::filesystem::path& source, const std::filesystem::path& target, Copy copy) {
  std::error_code error;
  const FileDescriptor in = open_source(source, error);
  if (error) return error;
  const FileDescriptor folder = open_target_folder(target, error);
  if (error) return error;
  return copy(in, folder, target.filename().string());
}

}  // namespace

std::error_code copy_file_contents(const FileDescriptor& source, const FileDescriptor& folder,
                                   const std::string& name) {
  mode_t mode = 0;
  if (auto error = source_mode(source, mode)) return error;
  bool present = false;
  if (auto error = replaceable_entry(folder, name, present)) return error;
  if (present && ::unlinkat(folder.get(), name.c_str(), 0) != 0) return last_system_error();
  return write_new_copy(source, mode, folder, name, false);
}

std::error_code replace_with_copy(const FileDescriptor& source, const FileDescriptor& folder, const std::string& name) {
  mode_t mode = 0;
  if (auto error = source_mode(source, mode)) return error;
  bool replaces = false;
  if (auto error = replaceable_entry(folder, name, replaces)) return error;
  const std::string sibling = copy_sibling_name();
  std::error_code error = write_new_copy(source, mode, folder, sibling, replaces);
  if (error) return error;
  if (::renameat(folder.get(), sibling.c_str(), folder.get(), name.c_str()) != 0) {
    error = last_system_error();
    ::unlinkat(folder.get(), sibling.c_str(), 0);
  }
  return error;
}

std::error_code copy_file_contents(const std::filesystem::path& source, const std::filesystem::path& target) {
  return copy_by_path(source, target,
                      [](const FileDescriptor& in, const FileDescriptor& folder, const std::string& name) {
                        return copy_file_contents(in, folder, name);
                      });
}

std::error_code replace_with_copy(const std::filesystem::path& source, const std::filesystem::path& target) {
  return copy_by_path(source, target,
                      [](const FileDescriptor& in, const FileDescriptor& folder, const std::string& name) {
                        return replace_with_copy(in, folder, name);
                      });
}

}  // namespace tz
