#include "backup/backup_target_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "common/durable.h"
#include "common/file_descriptor.h"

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

// A target that is a link is written where the link points: the rename must replace the file
// the user chose, not the link to it.
std::filesystem::path followed_links(std::filesystem::path path) {
  constexpr int kMaxLinks = 40;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return path;
    std::filesystem::path link = std::filesystem::read_symlink(path, ec);
    if (ec) throw std::system_error(ec);
    path = (link.is_absolute() ? link : path.parent_path() / link).lexically_normal();
  }
  throw_errno(ELOOP);
}

}  // namespace

BackupTargetFile::BackupTargetFile(std::filesystem::path target) : target_(followed_links(std::move(target))) {
  std::error_code ec;
  if (std::filesystem::is_directory(target_, ec)) throw_errno(EISDIR);
  const std::string stem = "." + target_.filename().string().substr(0, kMaxStemName) + ".";
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    std::filesystem::path candidate = target_.parent_path() / (stem + random_suffix() + ".tmp");
    pending_.emplace(candidate, TemporaryKind::file, ec);
    if (ec) throw std::system_error(ec);
    fd_ = FileDescriptor(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd_.valid()) {
      temporary_ = std::move(candidate);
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
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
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
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw_errno(errno);
  committed_ = true;
  // The archive is complete; a failed folder sync only leaves the rename less durable.
  sync_parent_folder(target_);
  pending_.reset();
}

}  // namespace tz::backup
