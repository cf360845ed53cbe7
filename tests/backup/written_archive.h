/*
 * Reads a ZIP archive written by the backup writer back into plain structs and checks its fixed
 * fields. parse_written_archive starts at the end record, follows a ZIP64 end record when its
 * locator precedes the end record, walks the central directory and parses the local header each
 * central record points to, so local[i] belongs to central[i]. entry_bytes and crc_of let a test
 * compare entry contents and checksums, and expect_fixed_entry_fields checks every header against
 * the fixed values.
 */
#pragma once

// Test-side parsing of an archive the backup writer produced: every header field as raw numbers,
// entry data inflated with zlib directly, so the writer is checked against the format itself.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tz::backup::test_archive {

// Little-endian: bytes are folded from the last one down, so 50 4B 03 04 with width 4 gives
// 0x04034B50; a field that would run past the end throws std::out_of_range.
inline std::uint64_t read_le(std::string_view bytes, std::size_t offset, int width) {
  if (offset + width > bytes.size()) throw std::out_of_range("archive ends inside a field");
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

struct LocalHeader {
  std::uint64_t signature, version_needed, flags, method, time, date, crc32, compressed_size, uncompressed_size,
      name_length, extra_length;
  std::string name;
  // Offset of the entry data, after the 30-byte fixed part, the name and the extra field.
  std::size_t data_offset;
};

struct CentralRecord {
  std::uint64_t signature, version_made_by, version_needed, flags, method, time, date, crc32, compressed_size,
      uncompressed_size, name_length, extra_length, comment_length, disk_start, internal_attributes,
      external_attributes, local_header_offset;
  std::string name;
  std::string extra;
};

struct EndRecord {
  std::uint64_t signature, disk, directory_disk, disk_entries, total_entries, directory_size, directory_offset,
      comment_length;
};

struct WrittenArchive {
  std::vector<CentralRecord> central;
  std::vector<LocalHeader> local;
  EndRecord end;
  bool has_zip64_end = false;
  // Offset of the classic end record, set to the size minus 22 by parse_written_archive.
  std::size_t end_offset = 0;
};

inline LocalHeader parse_local_header(std::string_view bytes, std::size_t at) {
  LocalHeader h{};
  h.signature = read_le(bytes, at, 4);
  h.version_needed = read_le(bytes, at + 4, 2);
  h.flags = read_le(bytes, at + 6, 2);
  h.method = read_le(bytes, at + 8, 2);
  h.time = read_le(bytes, at + 10, 2);
  h.date = read_le(bytes, at + 12, 2);
  h.crc32 = read_le(bytes, at + 14, 4);
  h.compressed_size = read_le(bytes, at + 18, 4);
  h.uncompressed_size = read_le(bytes, at + 22, 4);
  h.name_length = read_le(bytes, at + 26, 2);
  h.extra_length = read_le(bytes, at + 28, 2);
  h.name = std::string(bytes.substr(at + 30, h.name_length));
  h.data_offset = at + 30 + h.name_length + h.extra_length;
  return h;
}

inline CentralRecord parse_central_record(std::string_view bytes, std::size_t at) {
  CentralRecord r{};
  r.signature = read_le(bytes, at, 4);
  r.version_made_by = read_le(bytes, at + 4, 2);
  r.version_needed = read_le(bytes, at + 6, 2);
  r.flags = read_le(bytes, at + 8, 2);
  r.method = read_le(bytes, at + 10, 2);
  r.time = read_le(bytes, at + 12, 2);
  r.date = read_le(bytes, at + 14, 2);
  r.crc32 = read_le(bytes, at + 16, 4);
  r.compressed_size = read_le(bytes, at + 20, 4);
  r.uncompressed_size = read_le(bytes, at + 24, 4);
  r.name_length = read_le(bytes, at + 28, 2);
  r.extra_length = read_le(bytes, at + 30, 2);
  r.comment_length = read_le(bytes, at + 32, 2);
  r.disk_start = read_le(bytes, at + 34, 2);
  r.internal_attributes = read_le(bytes, at + 36, 2);
  r.external_attributes = read_le(bytes, at + 38, 4);
  r.local_header_offset = read_le(bytes, at + 42, 4);
  // Name and extra follow the 46-byte fixed part; the comment is only skipped by the caller.
  r.name = std::string(bytes.substr(at + 46, r.name_length));
  r.extra = std::string(bytes.substr(at + 46 + r.name_length, r.extra_length));
  return r;
}

// Values in the order of the EndRecord members.
inline EndRecord parse_end_record(std::string_view bytes, std::size_t at) {
  return {read_le(bytes, at, 4),      read_le(bytes, at + 4, 2),  read_le(bytes, at + 6, 2),
          read_le(bytes, at + 8, 2),  read_le(bytes, at + 10, 2), read_le(bytes, at + 12, 4),
          read_le(bytes, at + 16, 4), read_le(bytes, at + 20, 2)};
}

// The writer never writes an archive comment, so the classic end record is the last 22 bytes.
inline WrittenArchive parse_written_archive(std::string_view bytes) {
  WrittenArchive archive;
  if (bytes.size() < 22) throw std::runtime_error("too short for a ZIP archive");
  archive.end_offset = bytes.size() - 22;
  archive.end = parse_end_record(bytes, archive.end_offset);
  std::uint64_t count = archive.end.total_entries;
  std::uint64_t directory_offset = archive.end.directory_offset;
  // The 20 bytes before the end record hold a ZIP64 locator when they start with its signature;
  // its 8-byte value at +8 is the offset of the ZIP64 end record, whose entry count at +32 and
  // directory offset at +48 replace the classic values.
  if (archive.end_offset >= 20 && read_le(bytes, archive.end_offset - 20, 4) == 0x07064b50) {
    archive.has_zip64_end = true;
    std::uint64_t zip64_end = read_le(bytes, archive.end_offset - 20 + 8, 8);
    count = read_le(bytes, zip64_end + 32, 8);
    directory_offset = read_le(bytes, zip64_end + 48, 8);
  }
  std::size_t at = directory_offset;
  for (std::uint64_t i = 0; i < count; ++i) {
    CentralRecord record = parse_central_record(bytes, at);
    // Next record: 46 fixed bytes plus the name, extra and comment lengths.
    at += 46 + record.name_length + record.extra_length + record.comment_length;
    std::uint64_t local_offset = record.local_header_offset;
    // An offset of 0xFFFFFFFF means the real one is in the extra field; reading at 4 skips the
    // field's two-byte id and two-byte size and takes its first 8-byte value.
    if (local_offset == 0xFFFFFFFF) local_offset = read_le(record.extra, 4, 8);
    archive.local.push_back(parse_local_header(bytes, local_offset));
    archive.central.push_back(std::move(record));
  }
  return archive;
}

inline std::string inflate_raw(std::string_view compressed, std::size_t expected_size) {
  z_stream stream{};
  // Window bits of -15 select raw deflate data with no zlib header or trailer, as ZIP entries
  // store it.
  if (inflateInit2(&stream, -15) != Z_OK) throw std::runtime_error("inflateInit2");
  // One byte more than expected, so a longer result shows up as expected_size + 1 bytes or, beyond
  // that, as a throw because the stream end is not reached, instead of being cut to the expected
  // size.
  std::string out(expected_size + 1, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int code = inflate(&stream, Z_FINISH);
  // Trims to the bytes actually produced.
  out.resize(out.size() - stream.avail_out);
  // Input left after the stream end means trailing bytes in the entry, which also throws.
  bool consumed_all = stream.avail_in == 0;
  inflateEnd(&stream);
  if (code != Z_STREAM_END || !consumed_all) throw std::runtime_error("entry does not inflate cleanly");
  return out;
}

inline std::string entry_bytes(std::string_view archive_bytes, const LocalHeader& header) {
  return inflate_raw(archive_bytes.substr(header.data_offset, header.compressed_size), header.uncompressed_size);
}

// Standard CRC-32 started from 0, the value the headers store.
inline std::uint32_t crc_of(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Every local and central header field against the values the backup format fixes.
inline void expect_fixed_entry_fields(const WrittenArchive& archive) {
  for (std::size_t i = 0; i < archive.central.size(); ++i) {
    const CentralRecord& c = archive.central[i];
    const LocalHeader& l = archive.local[i];
    bool ascii = true;
    for (unsigned char ch : c.name) ascii = ascii && ch < 0x80;
    // The flag value expected only for names with a byte at or above 0x80; pure ASCII names must
    // have no flags set.
    const std::uint64_t flags = ascii ? 0 : 0x0800;
    SCOPED_TRACE("entry " + c.name);
    EXPECT_EQ(l.signature, 0x04034b50u);
    EXPECT_EQ(l.version_needed, 20u);
    EXPECT_EQ(l.flags, flags);
    EXPECT_EQ(l.method, 8u);
    EXPECT_EQ(l.time, 0x0000u);
    EXPECT_EQ(l.date, 0x0021u);
    EXPECT_EQ(l.extra_length, 0u);
    EXPECT_EQ(l.name, c.name);
    EXPECT_EQ(l.crc32, c.crc32);
    EXPECT_EQ(l.compressed_size, c.compressed_size);
    EXPECT_EQ(l.uncompressed_size, c.uncompressed_size);

    EXPECT_EQ(c.signature, 0x02014b50u);
    EXPECT_EQ(c.version_made_by, 0x0314u);
    EXPECT_EQ(c.version_needed, 20u);
    EXPECT_EQ(c.flags, flags);
    EXPECT_EQ(c.method, 8u);
    EXPECT_EQ(c.time, 0x0000u);
    EXPECT_EQ(c.date, 0x0021u);
    EXPECT_EQ(c.comment_length, 0u);
    EXPECT_EQ(c.disk_start, 0u);
    EXPECT_EQ(c.internal_attributes, 0u);
    EXPECT_EQ(c.external_attributes, 0x81A40000u);
    // Only an entry whose offset is the ZIP64 sentinel may carry an extra field in the central
    // record.
    if (c.local_header_offset != 0xFFFFFFFF) {
      EXPECT_EQ(c.extra_length, 0u);
    }
  }
  EXPECT_EQ(archive.end.signature, 0x06054b50u);
  EXPECT_EQ(archive.end.disk, 0u);
  EXPECT_EQ(archive.end.directory_disk, 0u);
  // Single-disk archive: the entry count on this disk equals the total.
  EXPECT_EQ(archive.end.disk_entries, archive.end.total_entries);
  EXPECT_EQ(archive.end.comment_length, 0u);
}

}  // namespace tz::backup::test_archive
