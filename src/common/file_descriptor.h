#pragma once

#include <sys/types.h>

#include <string_view>
#include <system_error>

namespace tz {

// Owns one open file descriptor and closes it when dropped.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() noexcept;
  // Closes now: a failed close can mean lost bytes, which only this call reports.
  std::error_code close();

 private:
  int fd_ = -1;
};

// A second descriptor of the same open file, closed on exec; invalid (errno set) when that fails.
FileDescriptor duplicate(const FileDescriptor& file);

// The error of the last failed system call.
std::error_code last_system_error();

// Writes every byte, through short writes and interruptions; returns the system's error.
std::error_code write_all(int fd, std::string_view bytes);

}  // namespace tz
