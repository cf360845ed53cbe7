#pragma once

// Byte encodings of the ZIP records the backup writer emits. Every entry carries the same settings,
// so an archive depends only on its entry names and contents.

#include <cstdint>
#include <string>
#include <string_view>

namespace tz::zip {

inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr std::uint32_t kCentralRecordSignature = 0x02014b50;
inline constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
inline constexpr std::uint32_t kEndSignature = 0x06054b50;

inline constexpr std::uint16_t kVersionNeeded = 20;
// Unix (3) in the upper byte, the version needed in the lower one.
inline constexpr std::uint16_t kVersionMadeBy = 0x0300 | kVersionNeeded;
// The ZIP64 end record is the only structure that needs 4.5 to be read.
inline constexpr std::uint16_t kZip64VersionNeeded = 45;
inline constexpr std::uint16_t kMethodDeflate = 8;
inline constexpr int kDeflateLevel = 6;
inline constexpr std::uint16_t kDosTime = 0x0000;  // 00:00:00
inline constexpr std::uint16_t kDosDate = 0x0021;  // 1980-01-01
inline constexpr std::uint16_t kUtf8NameFlag = 0x0800;
inline constexpr std::uint32_t kExternalAttributes = 0x81A40000;  // regular file, mode 0644
inline constexpr std::uint16_t kZip64ExtraTag = 0x0001;

inline constexpr std::size_t kLocalHeaderSize = 30;
inline constexpr std::size_t kCentralRecordSize = 46;
inline constexpr std::size_t kZip64EndSize = 56;
inline constexpr std::size_t kZip64LocatorSize = 20;
inline constexpr std::size_t kEndSize = 22;

// A 32-bit field holding all ones tells readers to look for ZIP64 data, so no size or offset may be
// written there as itself; the same holds for the 16-bit entry count.
inline constexpr std::uint64_t kMax32 = 0xFFFFFFFF;
inline constexpr std::uint64_t kMax16 = 0xFFFF;

// An entry's sizes are below kMax32: entries are never written with the large-file option.
struct EntryRecord {
  std::string name;
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_header_offset = 0;
};

// 0, or the UTF-8 flag when the name holds a byte of 0x80 or above.
std::uint16_t general_purpose_flags(std::string_view name);

std::string encode_local_header(const EntryRecord& entry);
// Carries the ZIP64 offset field only when the local header starts at kMax32 or beyond.
std::string encode_central_record(const EntryRecord& entry);

// True when the classic end record cannot describe the directory by itself.
bool needs_zip64_end(std::uint64_t entry_count, std::uint64_t directory_size, std::uint64_t directory_offset);

// Everything after the central directory: the ZIP64 end record and its locator when needed, then
// the classic end record with an empty comment.
std::string encode_end_of_archive(std::uint64_t entry_count, std::uint64_t directory_size,
                                  std::uint64_t directory_offset);

}  // namespace tz::zip
