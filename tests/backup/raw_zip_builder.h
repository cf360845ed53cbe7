/*
 * Builds ZIP archives byte by byte in memory: build() writes each RawZipEntry as a local header
 * followed by its data, then appends the central directory, the ZIP64 end records when needed or
 * forced, and the classic end record. Fields an entry leaves unset are computed from its content,
 * but a size, CRC, method or flags a test does set is written without any check. predeflated_entry
 * deflates content piece by piece as it is handed out, so a test can declare a huge uncompressed
 * size while the archive itself stays small.
 */
#pragma once

// A test-only ZIP builder, independent of the program's writer, that can lie: declared sizes, CRCs,
// methods and flags are whatever a test sets, so hostile archives stay a few bytes small.

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace tz::testing {

struct RawZipEntry {
  std::string name;  // raw bytes as they go into the headers
  std::string content;
  std::uint16_t method = 8;  // 8 deflates `content`; any other value stores it as it is
  std::uint16_t flags = 0;
  std::optional<std::uint64_t> declared_size;  // uncompressed size in the directory; default: content's size
  std::optional<std::uint32_t> crc;            // default: the content's CRC-32
  // `content` is deflated already (method 8); give declared_size and crc of what it inflates to.
  bool predeflated = false;
};

// Deflates what `next` hands out, piece by piece, without holding the whole: for entries far
// larger than the archive. `next` returns an empty piece at the end.
template <class Next>
RawZipEntry predeflated_entry(std::string name, Next&& next) {
  // Negative window bits (-15) give raw deflate with no zlib header or trailer, the form ZIP
  // method 8 holds.
  z_stream stream{};
  if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  RawZipEntry entry{std::move(name), {}};
  entry.predeflated = true;
  std::uint64_t size = 0;
  // Updated with every piece, so it ends as the CRC-32 of all pieces joined together.
  std::uint32_t crc = 0;
  std::string out(1 << 16, '\0');
  for (bool last = false; !last;) {
    std::string piece = next();
    // The empty piece ends the loop, and the same pass finishes the stream with Z_FINISH.
    last = piece.empty();
    size += piece.size();
    crc = static_cast<std::uint32_t>(
        ::crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size())));
    stream.next_in = reinterpret_cast<Bytef*>(piece.data());
    stream.avail_in = static_cast<uInt>(piece.size());
    // A full 64 KiB buffer means deflate may have more output waiting, so it is called again until
    // some room is left over.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(out.data());
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      entry.content.append(out.data(), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  entry.declared_size = size;
  entry.crc = crc;
  return entry;
}

inline std::uint32_t raw_crc32(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

inline std::string raw_deflate(std::string_view bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // deflateBound sizes the buffer so a single Z_FINISH call fits all output; if it does not return
  // Z_STREAM_END, the call below throws.
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int code = deflate(&stream, Z_FINISH);
  out.resize(out.size() - stream.avail_out);
  deflateEnd(&stream);
  if (code != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

class RawZipBuilder {
 public:
  // The entry takes its defaults: method 8, with size and CRC computed from the content.
  RawZipBuilder& add(std::string name, std::string content) {
    entries_.push_back({std::move(name), std::move(content)});
    return *this;
  }
  RawZipBuilder& add(RawZipEntry entry) {
    entries_.push_back(std::move(entry));
    return *this;
  }
  // Writes the ZIP64 end records even when the classic one would do.
  RawZipBuilder& force_zip64_end(bool value = true) {
    force_zip64_end_ = value;
    return *this;
  }
  RawZipBuilder& comment(std::string text) {
    comment_ = std::move(text);
    return *this;
  }
  // Lets a test change entries after adding them, before build().
  std::vector<RawZipEntry>& entries() { return entries_; }

  std::string build() const {
    std::string out;
    std::string directory;
    for (const RawZipEntry& entry : entries_) {
      // Only method 8 without predeflated content is deflated here; any other method writes the
      // content as it is.
      std::string data = entry.method == 8 && !entry.predeflated ? raw_deflate(entry.content) : entry.content;
      // The default CRC is taken over `content`, which for predeflated entries is the compressed
      // bytes; this is why predeflated_entry sets `crc` itself.
      std::uint32_t crc = entry.crc.value_or(raw_crc32(entry.content));
      std::uint64_t declared = entry.declared_size.value_or(entry.content.size());
      std::uint64_t offset = out.size();

      put(out, 0x04034b50, 4);
      put(out, 20, 2);
      put(out, entry.flags, 2);
      put(out, entry.method, 2);
      put(out, 0, 2);
      put(out, 0x21, 2);
      put(out, crc, 4);
      put(out, data.size(), 4);
      // Sizes of 0xFFFFFFFF and above are capped at 0xFFFFFFFF, since the field holds 4 bytes; the
      // local header itself gets no ZIP64 extra field.
      put(out, declared >= 0xFFFFFFFF ? 0xFFFFFFFF : declared, 4);
      put(out, entry.name.size(), 2);
      put(out, 0, 2);
      out += entry.name;
      out += data;

      // The ZIP64 extra field goes into the central directory only, with 8 bytes per field, size
      // before offset; with both fields its length is 16.
      bool zip64_size = declared >= 0xFFFFFFFF;
      bool zip64_offset = offset >= 0xFFFFFFFF;
      std::string extra;
      if (zip64_size || zip64_offset) {
        put(extra, 0x0001, 2);
        put(extra, 8 * (zip64_size + zip64_offset), 2);
        if (zip64_size) put(extra, declared, 8);
        if (zip64_offset) put(extra, offset, 8);
      }
      put(directory, 0x02014b50, 4);
      put(directory, 0x0314, 2);
      put(directory, 20, 2);
      put(directory, entry.flags, 2);
      put(directory, entry.method, 2);
      put(directory, 0, 2);
      put(directory, 0x21, 2);
      put(directory, crc, 4);
      put(directory, data.size(), 4);
      put(directory, zip64_size ? 0xFFFFFFFF : declared, 4);
      put(directory, entry.name.size(), 2);
      put(directory, extra.size(), 2);
      put(directory, 0, 2);
      put(directory, 0, 2);
      put(directory, 0, 2);
      put(directory, 0x81A40000u, 4);
      put(directory, zip64_offset ? 0xFFFFFFFF : offset, 4);
      directory += entry.name;
      directory += extra;
    }
    std::uint64_t directory_offset = out.size();
    out += directory;
    std::uint64_t count = entries_.size();
    // The classic end record counts entries in 2 bytes, so more than 65535 entries need the ZIP64
    // records.
    bool zip64_end = force_zip64_end_ || count > 0xFFFF;
    if (zip64_end) {
      // The offset of the ZIP64 end record, which the locator below points to.
      std::uint64_t record_offset = out.size();
      put(out, 0x06064b50, 4);
      // The record's size, not counting the signature and this field itself: 56 − 12 = 44.
      put(out, 44, 8);
      put(out, 0x0314, 2);
      put(out, 45, 2);
      put(out, 0, 4);
      put(out, 0, 4);
      put(out, count, 8);
      put(out, count, 8);
      put(out, directory.size(), 8);
      put(out, directory_offset, 8);
      // The ZIP64 locator: disk 0, the record's offset, and one disk in total.
      put(out, 0x07064b50, 4);
      put(out, 0, 4);
      put(out, record_offset, 8);
      put(out, 1, 4);
    }
    put(out, 0x06054b50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    // 0xFFFF in both count fields sends readers to the ZIP64 record for the real counts.
    put(out, zip64_end ? 0xFFFF : count, 2);
    put(out, zip64_end ? 0xFFFF : count, 2);
    put(out, directory.size(), 4);
    put(out, directory_offset, 4);
    put(out, comment_.size(), 2);
    out += comment_;
    return out;
  }

  std::filesystem::path write(const std::filesystem::path& path) const {
    write_file(path, build());
    return path;
  }

 private:
  // Writes the lowest `width` bytes of `value`, least significant byte first, dropping any higher
  // ones; put(out, 0x0102, 2) appends 0x02 and then 0x01.
  static void put(std::string& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  }

  std::vector<RawZipEntry> entries_;
  bool force_zip64_end_ = false;
  std::string comment_;
};

}  // namespace tz::testing
