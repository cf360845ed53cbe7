#include "backup/backup_target_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "common/durable.h"
#include "common/file_descriptor.h"
#include "common/open_beneath.h"

namespace tz::backup {
namespace {

constexpr std::size_t kBufferCapacity = 1024 * 1024;
constexpr int kCreateAttempts = 16;
// Leaves room for the dot, the random part and ".tmp" within the usual 255-byte name limit.
constexpr std::size_t kMaxStemName = 200;

[[noreturn]] void throw_errno(int error) { throw std::system_error(error, std::generic_category()); }

std::string random_suffix() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> digit(0, 35);
  std::string suffix;
  for (int i = 0; i < 12; ++i) suffix += "0123456789abcdefghijklmnopqrstuvwxyz"[digit(device)];
  return suffix;
}

void write_whole(int fd, std::string_view bytes) {
  if (auto error = write_all(fd, bytes)) throw_errno(error.value());
}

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

FileDescriptor open_target_folder(const std::filesystem::path& target, const FileDescriptor* folder) {
  FileDescriptor fd = folder ? duplicate(*folder)
                             : FileDescriptor(::open(target.has_parent_path() ? target.parent_path().c_str() : ".",
                                                     O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) throw_errno(errno);
  return fd;
}

// Where the temporary lies, for the record that lets the next start remove it after a kill.
std::filesystem::path temporary_place(const FileDescriptor& folder, const std::filesystem::path& target,
                                      const std::string& name) {
  std::error_code error;
  std::filesystem::path real = descriptor_path(folder, error);
  return (error ? target.parent_path() : real) / name;
}

}  // namespace

BackupTargetFile::BackupTargetFile(std::filesystem::path target, const FileDescriptor* folder)
    : target_(std::move(target)), folder_(open_target_folder(target_, folder)), name_(target_.filename().string()) {
  if (name_.empty() || name_ == "." || name_ == "..") throw_errno(EISDIR);
  struct stat existing {};
  if (::fstatat(folder_.get(), name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode))
    throw_errno(EISDIR);
  const std::string stem = "." + name_.substr(0, kMaxStemName) + ".";
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    std::string candidate = stem + random_suffix() + ".tmp";
    std::error_code ec;
    pending_.emplace(temporary_place(folder_, target_, candidate), TemporaryKind::file, ec);
    if (ec) throw std::system_error(ec);
    fd_ = FileDescriptor(
        ::openat(folder_.get(), candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd_.valid()) {
      pending_->identify(fd_);
      temporary_name_ = std::move(candidate);
      temporary_ = target_.parent_path() / temporary_name_;
      buffer_.reserve(kBufferCapacity);
      return;
    }
    int error = errno;
    pending_->forget();  // a file already at that name is not this export's
    pending_.reset();
    if (error != EEXIST) throw_errno(error);
  }
  throw_errno(EEXIST);
}

BackupTargetFile::~BackupTargetFile() {
  fd_ = FileDescriptor();
  if (!committed_ && !temporary_name_.empty()) ::unlinkat(folder_.get(), temporary_name_.c_str(), 0);
}

void BackupTargetFile::flush_buffer() {
  write_whole(fd_.get(), buffer_);
  buffer_offset_ += buffer_.size();
  buffer_.clear();
}

void BackupTargetFile::write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferCapacity) flush_buffer();
  if (bytes.size() >= kBufferCapacity) {
    write_whole(fd_.get(), bytes);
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
  if (offset + bytes.size() > buffer_offset_) flush_buffer();
  write_all_at(fd_.get(), bytes.data(), bytes.size(), offset);
}

void BackupTargetFile::commit() {
  flush_buffer();
  if (::fsync(fd_.get()) != 0) throw_errno(errno);
  if (auto error = fd_.close()) throw_errno(error.value());
  if (::renameat(folder_.get(), temporary_name_.c_str(), folder_.get(), name_.c_str()) != 0) throw_errno(errno);
  committed_ = true;
  // The archive is complete; a failed folder sync only leaves the rename less durable.
  sync_folder(folder_);
  pending_.reset();
}

}  // namespace tz::backup
