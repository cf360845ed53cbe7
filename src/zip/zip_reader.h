#pragma once

// A reader for the ZIP archives of backups: single disk, stored or deflated entries, no encryption.
// Every offset and length taken from the archive is checked against the bytes that are really there
// before it is used, and an entry's data is checked against its declared size and CRC-32 as it is read.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "common/file_descriptor.h"
#include "zip/zip_error.h"

namespace tz::zip {

// Random access to the bytes of an archive.
class ArchiveInput {
 public:
  virtual ~ArchiveInput() = default;
  virtual std::uint64_t size() const = 0;
  // Reads exactly `length` bytes at `offset`; throws ZipError when they are not there.
  virtual void read_at(std::uint64_t offset, void* buffer, std::size_t length) const = 0;
};

// An archive file opened read-only; closed when dropped.
class ArchiveFile : public ArchiveInput {
 public:
  // When the file cannot be opened (a folder gives EISDIR), `error` holds the system's error and the
  // archive is empty.
  ArchiveFile(const std::string& path, std::error_code& error);

  std::uint64_t size() const override { return size_; }
  void read_at(std::uint64_t offset, void* buffer, std::size_t length) const override;

 private:
  FileDescriptor file_;
  std::uint64_t size_ = 0;
};

// Archive bytes already in memory (the fuzz target reads from here).
class MemoryArchiveInput : public ArchiveInput {
 public:
  explicit MemoryArchiveInput(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  void read_at(std::uint64_t offset, void* buffer, std::size_t length) const override;

 private:
  std::string_view bytes_;
};

// Where the central directory lies, as the end records declare it.
struct ZipDirectoryLocation {
  std::uint64_t entry_count = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// One central-directory record.
struct ZipEntry {
  std::string name;  // decoded: UTF-8 when flag 0x0800 is set, else code page 437
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_header_offset = 0;
};

// The decompressed bytes of one entry, read front to back. Fails as soon as the entry yields more
// than its declared size, and at the end unless size and CRC-32 match exactly.
class ZipEntryStream {
 public:
  ZipEntryStream(const ArchiveInput& input, const ZipEntry& entry, std::uint64_t data_offset);
  ~ZipEntryStream();
  ZipEntryStream(ZipEntryStream&&) noexcept;
  ZipEntryStream& operator=(ZipEntryStream&&) = delete;
  ZipEntryStream(const ZipEntryStream&) = delete;

  // Fills up to `capacity` bytes; returns 0 only at the verified end. Throws ZipError.
  std::size_t read(char* buffer, std::size_t capacity);
  // The whole rest of the entry, in a buffer reserved at the declared size plus `spare_capacity`
  // bytes that stay allocated past its end.
  std::string read_all(std::size_t spare_capacity = 0);

 private:
  std::size_t read_stored(char* buffer, std::size_t capacity);
  std::size_t read_deflated(char* buffer, std::size_t capacity);
  void refill_input();
  void finish();

  struct Inflater;
  const ArchiveInput* input_;
  ZipEntry entry_;
  std::uint64_t next_offset_;
  std::uint64_t compressed_left_;
  std::uint64_t produced_ = 0;
  std::uint32_t crc_ = 0;
  bool finished_ = false;
  std::unique_ptr<Inflater> inflater_;
};

class ZipReader {
 public:
  // Reads the end-of-central-directory record and, when present, the ZIP64 locator and record.
  static ZipDirectoryLocation locate_directory(const ArchiveInput& input);

  // Reads the whole central directory. Throws ZipError. The input must outlive the reader.
  ZipReader(const ArchiveInput& input, const ZipDirectoryLocation& location);
  explicit ZipReader(const ArchiveInput& input) : ZipReader(input, locate_directory(input)) {}

  const std::vector<ZipEntry>& entries() const { return entries_; }
  // The first entry whose decoded name is exactly `name`.
  std::optional<std::size_t> find(std::string_view name) const;
  // Checks the entry's local header, method and encryption and prepares its decompression.
  ZipEntryStream open(std::size_t index) const;

 private:
  const ArchiveInput& input_;
  std::uint64_t directory_offset_;
  std::vector<ZipEntry> entries_;
  std::unordered_map<std::string, std::size_t> index_by_name_;
};

// Decodes a raw entry name: UTF-8 (invalid sequences become U+FFFD) or code page 437.
std::string decode_zip_entry_name(std::string_view raw, bool utf8);

}  // namespace tz::zip
