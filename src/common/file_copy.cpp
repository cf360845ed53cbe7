/*
 * Copies a regular file's bytes and permission bits into a folder entry in one of two ways.
 * copy_file_contents unlinks the old entry and creates a fresh one exclusively. replace_with_copy
 * fills a ReplacementFile that is renamed into place only when whole. Both first check that the
 * source is regular and that the target is absent, a file or a link, so a refusal writes nothing.
 * copy_file_bytes is the shared read loop, and write_all handles the short writes.
 */
#include "common/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/file_descriptor.h"

namespace tz {
std::error_code copy_file_bytes(const FileDescriptor& source, int out) {
  const int in = source.get();
  char buffer[256 * 1024];
  for (;;) {
    ssize_t count = ::read(in, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return last_system_error();
    // A read of zero bytes is the end of the source, so the copy runs from the current read
    // position to that end.
    if (count == 0) return {};
    if (auto error = write_all(out, std::string_view(buffer, static_cast<std::size_t>(count)))) return error;
  }
}

namespace {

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

// Writes the source's bytes into a new entry `name`; what failed leaves no entry of that name.
std::error_code write_new_copy(const FileDescriptor& source, mode_t mode, const FileDescriptor& folder,
                               const std::string& name, bool synced) {
  // O_EXCL with O_NOFOLLOW fails if anything, a link included, took the name after the check,
  // instead of writing through it.
  FileDescriptor out(::openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!out.valid()) return last_system_error();
  std::error_code error = copy_file_bytes(source, out.get());
  // The mode passed to openat is reduced by the umask, while fchmod sets the source's bits
  // exactly.
  if (!error && ::fchmod(out.get(), mode) != 0) error = last_system_error();
  if (!error && synced && ::fsync(out.get()) != 0) error = last_system_error();
  if (!error) error = out.close();
  if (error) ::unlinkat(folder.get(), name.c_str(), 0);
  return error;
}

}  // namespace

// A FIFO planted in a source folder is refused by its type instead of read, before a target is touched.
std::error_code regular_file_mode(const FileDescriptor& source, mode_t& mode) {
  struct stat info {};
  if (::fstat(source.get(), &info) != 0) return last_system_error();
  if (!S_ISREG(info.st_mode)) return std::make_error_code(std::errc::invalid_argument);
  // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
  mode = info.st_mode & 07777;
  return {};
}

std::error_code copy_file_contents(const FileDescriptor& source, const FileDescriptor& folder,
                                   const std::string& name) {
  mode_t mode = 0;
  if (auto error = regular_file_mode(source, mode)) return error;
  bool present = false;
  if (auto error = replaceable_entry(folder, name, present)) return error;
  // From this unlink until the create there is no entry at `name`, and a failed create leaves
  // none.
  if (present && ::unlinkat(folder.get(), name.c_str(), 0) != 0) return last_system_error();
  return write_new_copy(source, mode, folder, name, false);
}

std::error_code replace_with_copy(const FileDescriptor& source, const FileDescriptor& folder, const std::string& name,
                                  ReplaceOptions options) {
  mode_t mode = 0;
  if (auto error = regular_file_mode(source, mode)) return error;
  bool present = false;
  if (auto error = replaceable_entry(folder, name, present)) return error;
  options.mode = mode;
  std::error_code error;
  ReplacementFile copy(folder, name, options, error);
  if (!error) error = copy_file_bytes(source, copy.get());
  // Publishes only after every byte is written; on an error the copy is dropped unpublished.
  return error ? error : copy.publish();
}

}  // namespace tz
