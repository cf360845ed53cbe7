#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/atomic_replace.h"
#include "common/file_descriptor.h"
#include "zip/zip_writer.h"

namespace tz::backup {

// The archive while it is written: a new file in the target's folder that takes the target's place
// only in commit(). Dropped without a successful commit, it leaves nothing, so a failed export never
// touches a file that already lies at the target. Both are made beneath the descriptor of the target's
// folder and never through a link: a link at the target's name is replaced, its target left as it is.
// Failures throw std::system_error.
class BackupTargetFile : public zip::ZipOutput {
 public:
  // `folder` holds the target as the scope opened it; without one, the target's folder is opened by
  // its path.
  explicit BackupTargetFile(std::filesystem::path target, const FileDescriptor* folder = nullptr);
  ~BackupTargetFile() override;
  BackupTargetFile(const BackupTargetFile&) = delete;
  BackupTargetFile& operator=(const BackupTargetFile&) = delete;

  void write(std::string_view bytes) override;
  void write_at(std::uint64_t offset, std::string_view bytes) override;

  // Writes out the buffer, syncs and closes the file and renames it onto the target.
  void commit();

 private:
  void flush_buffer();

  std::filesystem::path target_;
  FileDescriptor folder_;
  std::string name_;
  std::optional<ReplacementFile> file_;
  std::string buffer_;
  std::uint64_t buffer_offset_ = 0;  // file offset of buffer_[0]
};

}  // namespace tz::backup
