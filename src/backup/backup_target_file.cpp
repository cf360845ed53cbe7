/*
 * Writes the backup archive into a ReplacementFile made beneath a descriptor of the target's
 * folder, gathering sequential writes in a 1 MiB buffer whose file offset is kept in
 * buffer_offset_. write appends to the buffer or flushes it, write_at patches bytes already
 * written, either in the buffer or in the file with pwrite, and commit flushes and then publishes
 * the file onto the target's name.
 */
#include "backup/backup_target_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/file_descriptor.h"

namespace tz::backup {
namespace {

constexpr std::size_t kBufferCapacity = 1024 * 1024;
constexpr mode_t kArchiveMode = 0644;

[[noreturn]] void throw_errno(int error) { throw std::system_error(error, std::generic_category()); }

void write_whole(int fd, std::string_view bytes) {
  if (auto error = write_all(fd, bytes)) throw_errno(error.value());
}

// pwrite may write less than asked, so the loop advances data, size and offset by what was written
// and retries after EINTR.
void write_all_at(int fd, const char* data, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    ssize_t written = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
    offset += static_cast<std::uint64_t>(written);
  }
}

// A given folder is duplicated so this object owns its own descriptor; a bare file name uses the
// current directory.
FileDescriptor open_target_folder(const std::filesystem::path& target, const FileDescriptor* folder) {
  FileDescriptor fd = folder ? duplicate(*folder)
                             : FileDescriptor(::open(target.has_parent_path() ? target.parent_path().c_str() : ".",
                                                     O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) throw_errno(errno);
  return fd;
}

}  // namespace

BackupTargetFile::BackupTargetFile(std::filesystem::path target, const FileDescriptor* folder)
    : target_(std::move(target)), folder_(open_target_folder(target_, folder)), name_(target_.filename().string()) {
  // An empty name (a path ending in a separator), "." or ".." cannot name an archive file.
  if (name_.empty() || name_ == "." || name_ == "..") throw_errno(EISDIR);
  struct stat existing {};
  // fstatat does not follow a link here, so only a real directory at the name is refused; a link
  // is replaced.
  if (::fstatat(folder_.get(), name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode))
    throw_errno(EISDIR);
  std::error_code error;
  file_.emplace(folder_, name_, ReplaceOptions{.mode = kArchiveMode}, error);
  if (error) throw std::system_error(error);
  buffer_.reserve(kBufferCapacity);
}

BackupTargetFile::~BackupTargetFile() = default;

// The buffered bytes follow everything written so far, so flushing advances buffer_offset_ by
// their length.
void BackupTargetFile::flush_buffer() {
  write_whole(file_->get(), buffer_);
  buffer_offset_ += buffer_.size();
  buffer_.clear();
}

void BackupTargetFile::write(std::string_view bytes) {
  // A write that would overflow the buffer flushes it first; with 10 bytes of room left, a 20-byte
  // write flushes.
  if (buffer_.size() + bytes.size() > kBufferCapacity) flush_buffer();
  // A write of at least the buffer's capacity goes straight to the file after the flush.
  if (bytes.size() >= kBufferCapacity) {
    write_whole(file_->get(), bytes);
    buffer_offset_ += bytes.size();
    return;
  }
  buffer_.append(bytes);
}

void BackupTargetFile::write_at(std::uint64_t offset, std::string_view bytes) {
  // Patches of small entries usually still lie in the buffer.
  if (offset >= buffer_offset_ && offset + bytes.size() <= buffer_offset_ + buffer_.size()) {
    std::memcpy(buffer_.data() + (offset - buffer_offset_), bytes.data(), bytes.size());
    return;
  }
  // A patch reaching into the buffered range is written only after the flush; otherwise the later
  // flush would overwrite it.
  if (offset + bytes.size() > buffer_offset_) flush_buffer();
  write_all_at(file_->get(), bytes.data(), bytes.size(), offset);
}

void BackupTargetFile::commit() {
  // The final flush must come before publish, or the buffered tail would be lost.
  flush_buffer();
  if (auto error = file_->publish()) throw std::system_error(error);
}

}  // namespace tz::backup
