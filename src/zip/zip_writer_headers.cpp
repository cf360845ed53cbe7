/*
 * Turns EntryRecords and directory totals into the little-endian bytes of local headers, central
 * records and end records. put16 writes the low byte first, and put32 and put64 are each built
 * from two halves of the next smaller size. Each encoder checks its values before writing. A value
 * too large for a classic field is either refused or replaced by the all-ones marker, with the
 * real value carried in a ZIP64 structure.
 */
#include "zip/zip_writer_headers.h"

#include <algorithm>
#include <stdexcept>

namespace tz::zip {
namespace {

void put16(std::string& out, std::uint64_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Example: 0x12345678 is appended as the bytes 78 56 34 12.
void put32(std::string& out, std::uint64_t value) {
  put16(out, value & 0xFFFF);
  put16(out, (value >> 16) & 0xFFFF);
}

void put64(std::string& out, std::uint64_t value) {
  put32(out, value & 0xFFFFFFFF);
  put32(out, value >> 32);
}

// The writer refuses these limits with ZipError beforehand, so a breach here is a logic_error. The
// check also makes the truncating writes of sizes and name length below exact.
void require_classic_sizes(const EntryRecord& entry) {
  if (entry.compressed_size >= kMax32 || entry.uncompressed_size >= kMax32) {
    throw std::logic_error("ZIP entry sizes must stay below 4 GiB");
  }
  if (entry.name.size() > kMax16) throw std::logic_error("ZIP entry name too long");
}

// Common part of both headers from "version needed" through "extra field length".
void put_entry_fields(std::string& out, const EntryRecord& entry, std::uint16_t extra_length) {
  put16(out, kVersionNeeded);
  put16(out, general_purpose_flags(entry.name));
  put16(out, kMethodDeflate);
  put16(out, kDosTime);
  put16(out, kDosDate);
  put32(out, entry.crc32);
  put32(out, entry.compressed_size);
  put32(out, entry.uncompressed_size);
  put16(out, entry.name.size());
  put16(out, extra_length);
}

}  // namespace

std::uint16_t general_purpose_flags(std::string_view name) {
  bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? 0 : kUtf8NameFlag;
}

std::string encode_local_header(const EntryRecord& entry) {
  require_classic_sizes(entry);
  std::string out;
  out.reserve(kLocalHeaderSize + entry.name.size());
  put32(out, kLocalHeaderSignature);
  // Extra length is always 0, so a local header is 30 bytes plus the name, for the placeholder and
  // the final header alike.
  put_entry_fields(out, entry, 0);
  out += entry.name;
  return out;
}

std::string encode_central_record(const EntryRecord& entry) {
  require_classic_sizes(entry);
  // An offset of exactly kMax32 also takes the extra field, since all ones is reserved. The extra
  // is 12 bytes: the tag, a data size of 8 and the offset.
  const bool zip64_offset = entry.local_header_offset >= kMax32;
  std::string out;
  out.reserve(kCentralRecordSize + entry.name.size() + (zip64_offset ? 12 : 0));
  put32(out, kCentralRecordSignature);
  put16(out, kVersionMadeBy);
  put_entry_fields(out, entry, zip64_offset ? 12 : 0);
  put16(out, 0);  // comment length
  put16(out, 0);  // disk number start
  put16(out, 0);  // internal attributes
  put32(out, kExternalAttributes);
  put32(out, zip64_offset ? kMax32 : entry.local_header_offset);
  out += entry.name;
  if (zip64_offset) {
    put16(out, kZip64ExtraTag);
    put16(out, 8);
    put64(out, entry.local_header_offset);
  }
  return out;
}

bool needs_zip64_end(std::uint64_t entry_count, std::uint64_t directory_size, std::uint64_t directory_offset) {
  return entry_count > kMax16 || directory_size >= kMax32 || directory_offset >= kMax32;
}

std::string encode_end_of_archive(std::uint64_t entry_count, std::uint64_t directory_size,
                                  std::uint64_t directory_offset) {
  std::string out;
  if (needs_zip64_end(entry_count, directory_size, directory_offset)) {
    // The ZIP64 end record starts right after the directory, and the locator written after it
    // gives readers that offset.
    const std::uint64_t zip64_end_offset = directory_offset + directory_size;
    put32(out, kZip64EndSignature);
    // 56 minus the 4-byte signature and this 8-byte field gives 44.
    put64(out, kZip64EndSize - 12);  // size of the rest of the record
    put16(out, kVersionMadeBy);
    put16(out, kZip64VersionNeeded);
    put32(out, 0);  // this disk
    put32(out, 0);  // disk of the central directory
    put64(out, entry_count);
    put64(out, entry_count);
    put64(out, directory_size);
    put64(out, directory_offset);

    put32(out, kZip64LocatorSignature);
    put32(out, 0);  // disk of the ZIP64 end record
    put64(out, zip64_end_offset);
    put32(out, 1);  // total disks
  }
  // Example: 70000 entries write 0xFFFF in both 16-bit count fields, while the ZIP64 record holds
  // the exact count.
  const std::uint64_t count16 = std::min(entry_count, kMax16);
  put32(out, kEndSignature);
  put16(out, 0);  // this disk
  put16(out, 0);  // disk of the central directory
  put16(out, count16);
  put16(out, count16);
  put32(out, directory_size >= kMax32 ? kMax32 : directory_size);
  put32(out, directory_offset >= kMax32 ? kMax32 : directory_offset);
  put16(out, 0);  // comment length
  return out;
}

}  // namespace tz::zip
