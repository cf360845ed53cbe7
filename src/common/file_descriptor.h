#pragma once

#include <sys/types.h>

#include <filesystem>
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

// The error of the last failed system call.
std::error_code last_system_error();

// Writes every byte, through short writes and interruptions; returns the system's error.
std::error_code write_all(int fd, std::string_view bytes);

struct ReplaceOptions {
  mode_t mode = 0644;
  // Syncs the bytes before the rename, so a power loss leaves the old or the new contents too.
  bool durable = true;
};

struct ReplaceResult {
  enum class Step { none, create, write, rename };
  Step failed = Step::none;
  std::error_code error;
  explicit operator bool() const { return failed != Step::none; }
};

// Writes the bytes to the sibling "<name>.tmp" and renames it over `path`, so a reader sees either
// the old or the new contents, never a torn file. A failed replace removes the sibling.
ReplaceResult replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                      ReplaceOptions options = {});

}  // namespace tz
