/*
 * Reads ZIP archives from a file or from memory through ArchiveInput::read_at, which refuses any
 * range past the input's end. locate_directory finds the end record in the archive's tail, follows
 * a ZIP64 locator when one precedes it, and checks that the directory fits before them. The
 * ZipReader constructor then walks the central directory with a RangeCursor, decoding names and
 * ZIP64 sizes into entries_, indexed by name. open checks an entry's local header and returns a
 * ZipEntryStream, which reads stored or deflated data while counting bytes and CRC. finish then
 * rejects a size or CRC that differs from the central record.
 */
#include "zip/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

#include "common/utf8_text.h"

namespace tz::zip {
namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint16_t kZip64ExtraId = 0x0001;

constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
// The end record's comment length is a 16-bit field, so the record starts no more than this plus
// its own 22 bytes before the end.
constexpr std::size_t kMaxCommentSize = 0xFFFF;

constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagUtf8 = 0x0800;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;

// Size of each compressed-input read and of the directory cursor's buffer, unless one request asks
// for more.
constexpr std::size_t kInputChunk = 64 * 1024;

// Little-endian reads, the order of every ZIP field; the caller must make sure the bytes are
// there.
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t u64(const unsigned char* p) { return u32(p) | (static_cast<std::uint64_t>(u32(p + 4)) << 32); }

// a + b, or nullopt when it does not fit.
std::optional<std::uint64_t> checked_add(std::uint64_t a, std::uint64_t b) {
  // For example, a = 2^64 - 10 and b = 20 overflow, so the result is nullopt, and range_fits then
  // reports that the range does not fit.
  if (b > std::numeric_limits<std::uint64_t>::max() - a) return std::nullopt;
  return a + b;
}

// True when the range [offset, offset + length) ends at or before limit; an overflowing end counts
// as not fitting.
bool range_fits(std::uint64_t offset, std::uint64_t length, std::uint64_t limit) {
  auto end = checked_add(offset, length);
  return end && *end <= limit;
}

constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Writes one code point as UTF-8 in one to four bytes; the callers here pass only a byte value or
// a table entry, both below 0x10000.
void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// Sequential reads over one byte range of the input, in chunks.
class RangeCursor {
 public:
  RangeCursor(const ArchiveInput& input, std::uint64_t begin, std::uint64_t end)
      : input_(input), position_(begin), end_(end) {}

  // The next `length` bytes of the range; valid until the next call.
  const unsigned char* take(std::size_t length) {
    // Checked against the range first, so a record that claims more name, extra or comment bytes
    // than the directory holds fails here instead of reading past it.
    if (end_ - position_ < length) throw ZipError("central directory is truncated");
    // Refills only when the buffered rest is too short; the unread tail is then read again from
    // position_, which still points at it.
    if (buffer_end_ - buffer_pos_ < length) fill(length);
    const unsigned char* bytes = buffer_.data() + buffer_pos_;
    buffer_pos_ += length;
    position_ += length;
    return bytes;
  }

 private:
  void fill(std::size_t length) {
    // Reads at least the requested length, otherwise a 64 KiB chunk, but never past the range's
    // end: with 100 bytes left and a 46-byte request, all 100 are read.
    std::size_t chunk =
        static_cast<std::size_t>(std::min<std::uint64_t>(end_ - position_, std::max(length, kInputChunk)));
    buffer_.resize(chunk);
    input_.read_at(position_, buffer_.data(), chunk);
    buffer_pos_ = 0;
    buffer_end_ = chunk;
  }

  const ArchiveInput& input_;
  std::uint64_t position_;
  std::uint64_t end_;
  std::vector<unsigned char> buffer_;
  std::size_t buffer_pos_ = 0;
  std::size_t buffer_end_ = 0;
};

// Replaces the saturated 32-bit fields of a central record with the values of its ZIP64 field.
void apply_zip64_extra(ZipEntry& entry, std::string_view extra, bool need_usize, bool need_csize, bool need_offset) {
  std::size_t position = 0;
  // Walks the extra field's id and length blocks until the ZIP64 one; a trailing fragment under 4
  // bytes is ignored.
  while (extra.size() - position >= 4) {
    auto* header = reinterpret_cast<const unsigned char*>(extra.data() + position);
    std::uint16_t id = u16(header);
    std::uint16_t length = u16(header + 2);
    position += 4;
    if (extra.size() - position < length) throw ZipError("extra field of " + entry.name + " is truncated");
    if (id == kZip64ExtraId) {
      auto* field = reinterpret_cast<const unsigned char*>(extra.data() + position);
      // The ZIP64 block holds only the saturated fields, in the order uncompressed size,
      // compressed size, offset: when only the offset is saturated, its first 8 bytes are the
      // offset.
      std::size_t needed = 8 * (need_usize + need_csize + need_offset);
      if (length < needed) throw ZipError("ZIP64 field of " + entry.name + " is too short");
      if (need_usize) entry.uncompressed_size = u64(field), field += 8;
      if (need_csize) entry.compressed_size = u64(field), field += 8;
      if (need_offset) entry.local_header_offset = u64(field);
      return;
    }
    position += length;
  }
  throw ZipError("ZIP64 field of " + entry.name + " is missing");
}

std::string inflate_message(const z_stream& stream, int code) {
  if (stream.msg != nullptr) return stream.msg;
  return "zlib error " + std::to_string(code);
}

}  // namespace

std::string decode_zip_entry_name(std::string_view raw, bool utf8) {
  // Names with the UTF-8 flag go through to_valid_utf8; the others are mapped byte by byte, with
  // ASCII unchanged and bytes from 0x80 taken from the table at byte - 0x80.
  if (utf8) return to_valid_utf8(raw, CutEnd::replace);
  std::string name;
  name.reserve(raw.size());
  for (char c : raw) {
    auto byte = static_cast<unsigned char>(c);
    append_utf8(name, byte < 0x80 ? byte : kCp437High[byte - 0x80]);
  }
  return name;
}

ArchiveFile::ArchiveFile(const std::string& path, std::error_code& error) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  // A failed open or fstat reports errno through error and leaves file_ unset.
  if (!file.valid() || ::fstat(file.get(), &info) != 0) {
    error = last_system_error();
    return;
  }
  if (S_ISDIR(info.st_mode)) {
    error = std::error_code(EISDIR, std::system_category());
    return;
  }
  error.clear();
  file_ = std::move(file);
  // Inputs that are not regular files, such as pipes, get size 0, so every later read of them
  // fails as lying beyond the end.
  size_ = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
}

void ArchiveFile::read_at(std::uint64_t offset, void* buffer, std::size_t length) const {
  if (!range_fits(offset, length, size_)) throw ZipError("read beyond the end of the archive");
  auto* out = static_cast<char*>(buffer);
  while (length > 0) {
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped, and
    // EINTR simply retries.
    ssize_t count = ::pread(file_.get(), out, length, static_cast<off_t>(offset));
    if (count < 0) {
      if (errno == EINTR) continue;
      throw ZipError(last_system_error().message());
    }
    // A file that shrank after fstat makes pread return 0 here.
    if (count == 0) throw ZipError("archive ended unexpectedly");
    out += count;
    offset += static_cast<std::uint64_t>(count);
    length -= static_cast<std::size_t>(count);
  }
}

void MemoryArchiveInput::read_at(std::uint64_t offset, void* buffer, std::size_t length) const {
  if (!range_fits(offset, length, bytes_.size())) throw ZipError("read beyond the end of the archive");
  std::memcpy(buffer, bytes_.data() + offset, length);
}

ZipDirectoryLocation ZipReader::locate_directory(const ArchiveInput& input) {
  std::uint64_t size = input.size();
  if (size < kEndSize) throw ZipError("not a ZIP archive: end of central directory not found");
  // Reads at most 22 + 65535 bytes from the end, where the end record must start.
  std::size_t tail_size = static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndSize + kMaxCommentSize));
  std::vector<unsigned char> tail(tail_size);
  std::uint64_t tail_offset = size - tail_size;
  input.read_at(tail_offset, tail.data(), tail_size);

  std::optional<std::size_t> end_position;
  // Searches backwards from the last place a 22-byte record could start, so the candidate nearest
  // the end wins; i-- > 0 visits tail_size - 22 down to 0.
  for (std::size_t i = tail_size - kEndSize + 1; i-- > 0;) {
    if (u32(&tail[i]) != kEndSignature) continue;
    // A candidate whose stated comment runs past the end of the input is not the real record, so
    // it is skipped.
    if (i + kEndSize + u16(&tail[i + 20]) > tail_size) continue;
    end_position = i;
    break;
  }
  if (!end_position) throw ZipError("not a ZIP archive: end of central directory not found");
  const unsigned char* end = &tail[*end_position];
  std::uint64_t end_offset = tail_offset + *end_position;

  // The disk numbers at offsets 4 and 6 must both be zero, and the entry count on this disk must
  // equal the total.
  if (u16(end + 4) != 0 || u16(end + 6) != 0 || u16(end + 8) != u16(end + 10)) {
    throw ZipError("multi-disk archives are not supported");
  }
  // Entry count, offset and size of the directory, each taken from its 16- or 32-bit field.
  ZipDirectoryLocation location{u16(end + 10), u32(end + 16), u32(end + 12)};
  std::uint64_t directory_limit = end_offset;

  // A ZIP64 locator, when there is one, sits directly before the end record.
  if (end_offset >= kZip64LocatorSize) {
    unsigned char locator[kZip64LocatorSize];
    input.read_at(end_offset - kZip64LocatorSize, locator, kZip64LocatorSize);
    if (u32(locator) == kZip64LocatorSignature) {
      if (u32(locator + 4) != 0 || u32(locator + 16) > 1) throw ZipError("multi-disk archives are not supported");
      std::uint64_t record_offset = u64(locator + 8);
      // The ZIP64 record must end before its locator starts.
      if (!range_fits(record_offset, kZip64EndSize, end_offset - kZip64LocatorSize)) {
        throw ZipError("ZIP64 end of central directory lies outside the archive");
      }
      unsigned char record[kZip64EndSize];
      input.read_at(record_offset, record, kZip64EndSize);
      if (u32(record) != kZip64EndSignature) throw ZipError("ZIP64 end of central directory is damaged");
      if (u32(record + 16) != 0 || u32(record + 20) != 0 || u64(record + 24) != u64(record + 32)) {
        throw ZipError("multi-disk archives are not supported");
      }
      // The 64-bit values replace those of the plain end record, and the directory must then end
      // before the ZIP64 record.
      location = {u64(record + 32), u64(record + 48), u64(record + 40)};
      directory_limit = record_offset;
    }
  }
  if (!range_fits(location.offset, location.size, directory_limit)) {
    throw ZipError("central directory lies outside the archive");
  }
  // Each record has at least 46 bytes, so a larger count cannot be right; a 460-byte directory
  // allows at most 10 entries, which also bounds the constructor's reserve.
  if (location.entry_count > location.size / kCentralHeaderSize) {
    throw ZipError("central directory is too small for its entry count");
  }
  return location;
}

ZipReader::ZipReader(const ArchiveInput& input, const ZipDirectoryLocation& location)
    : input_(input), directory_offset_(location.offset) {
  entries_.reserve(static_cast<std::size_t>(location.entry_count));
  RangeCursor cursor(input, location.offset, location.offset + location.size);
  for (std::uint64_t i = 0; i < location.entry_count; ++i) {
    const unsigned char* header = cursor.take(kCentralHeaderSize);
    if (u32(header) != kCentralHeaderSignature) throw ZipError("central directory record is damaged");
    ZipEntry entry;
    entry.flags = u16(header + 8);
    entry.method = u16(header + 10);
    entry.crc32 = u32(header + 16);
    entry.compressed_size = u32(header + 20);
    entry.uncompressed_size = u32(header + 24);
    std::uint16_t name_length = u16(header + 28);
    std::uint16_t extra_length = u16(header + 30);
    std::uint16_t comment_length = u16(header + 32);
    std::uint16_t disk = u16(header + 34);
    entry.local_header_offset = u32(header + 42);

    auto* name = reinterpret_cast<const char*>(cursor.take(name_length));
    // The name is decoded before the ZIP64 step, so its errors can name the entry.
    entry.name = decode_zip_entry_name(std::string_view(name, name_length), (entry.flags & kFlagUtf8) != 0);
    auto* extra = reinterpret_cast<const char*>(cursor.take(extra_length));
    bool need_usize = entry.uncompressed_size == 0xFFFFFFFF;
    bool need_csize = entry.compressed_size == 0xFFFFFFFF;
    bool need_offset = entry.local_header_offset == 0xFFFFFFFF;
    if (need_usize || need_csize || need_offset) {
      apply_zip64_extra(entry, std::string_view(extra, extra_length), need_usize, need_csize, need_offset);
    }
    // 0xFFFF means the disk number is in the ZIP64 field; it is accepted without being read.
    if (disk != 0 && disk != 0xFFFF) throw ZipError("multi-disk archives are not supported");
    cursor.take(comment_length);

    // With duplicate names, find returns the first entry, and later ones can be reached only by
    // index.
    index_by_name_.try_emplace(entry.name, entries_.size());
    entries_.push_back(std::move(entry));
  }
}

std::optional<std::size_t> ZipReader::find(std::string_view name) const {
  auto found = index_by_name_.find(std::string(name));
  if (found == index_by_name_.end()) return std::nullopt;
  return found->second;
}

ZipEntryStream ZipReader::open(std::size_t index) const {
  // at throws std::out_of_range for an index past the last entry.
  const ZipEntry& entry = entries_.at(index);
  if ((entry.flags & kFlagEncrypted) != 0) throw ZipError("entry " + entry.name + " is encrypted");
  if (entry.method != kMethodStored && entry.method != kMethodDeflated) {
    throw ZipError("entry " + entry.name + " uses unsupported compression method " + std::to_string(entry.method));
  }
  if (entry.method == kMethodStored && entry.compressed_size != entry.uncompressed_size) {
    throw ZipError("stored entry " + entry.name + " has different compressed and uncompressed sizes");
  }
  // Local headers and data must end before the central directory, not merely before the end of the
  // input.
  if (!range_fits(entry.local_header_offset, kLocalHeaderSize, directory_offset_)) {
    throw ZipError("local header of " + entry.name + " lies outside the archive");
  }
  unsigned char header[kLocalHeaderSize];
  input_.read_at(entry.local_header_offset, header, kLocalHeaderSize);
  if (u32(header) != kLocalHeaderSignature) throw ZipError("local header of " + entry.name + " is damaged");
  if ((u16(header + 6) & kFlagEncrypted) != 0) throw ZipError("entry " + entry.name + " is encrypted");
  // Only the encryption flag and method are compared with the central record; the sizes and CRC
  // come from the central directory alone.
  if (u16(header + 8) != entry.method) {
    throw ZipError("local header of " + entry.name + " does not match the central directory");
  }
  // Data starts after the local header's own name and extra field, whose lengths may differ from
  // those in the central record.
  std::uint64_t data_offset = entry.local_header_offset + kLocalHeaderSize + u16(header + 26) + u16(header + 28);
  if (!range_fits(data_offset, entry.compressed_size, directory_offset_)) {
    throw ZipError("data of " + entry.name + " lies outside the archive");
  }
  return ZipEntryStream(input_, entry, data_offset);
}

struct ZipEntryStream::Inflater {
  z_stream stream{};
  std::vector<unsigned char> input = std::vector<unsigned char>(kInputChunk);

  Inflater() {
    // Negative window bits make zlib expect raw deflate data without a zlib header, which is how
    // ZIP stores it.
    int code = inflateInit2(&stream, -MAX_WBITS);
    if (code != Z_OK) throw ZipError("cannot start decompression", inflate_message(stream, code));
  }
  ~Inflater() { inflateEnd(&stream); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

ZipEntryStream::ZipEntryStream(const ArchiveInput& input, const ZipEntry& entry, std::uint64_t data_offset)
    : input_(&input), entry_(entry), next_offset_(data_offset), compressed_left_(entry.compressed_size) {}

ZipEntryStream::~ZipEntryStream() = default;
ZipEntryStream::ZipEntryStream(ZipEntryStream&&) noexcept = default;

std::size_t ZipEntryStream::read(char* buffer, std::size_t capacity) {
  if (finished_ || capacity == 0) return 0;
  return entry_.method == kMethodStored ? read_stored(buffer, capacity) : read_deflated(buffer, capacity);
}

std::string ZipEntryStream::read_all(std::size_t spare_capacity) {
  const std::size_t declared = static_cast<std::size_t>(entry_.uncompressed_size);
  std::string bytes;
  // Room for one byte beyond the declared size, so the end of the entry is always checked.
  bytes.reserve(declared + std::max<std::size_t>(spare_capacity, 1));
  std::size_t filled = 0;
  while (true) {
    // Grown as the data arrives: an entry that declares more than it holds costs only what it holds.
    if (filled == bytes.size()) bytes.resize(std::min(declared + 1, std::max(2 * bytes.size(), kInputChunk)));
    // read returns 0 only after finish has passed, so a string returned here has passed both the
    // size and the CRC check.
    std::size_t count = read(bytes.data() + filled, bytes.size() - filled);
    if (count == 0) break;
    filled += count;
  }
  bytes.resize(filled);
  return bytes;
}

std::size_t ZipEntryStream::read_stored(char* buffer, std::size_t capacity) {
  // A stored entry ends exactly when its compressed bytes run out; finish then compares the count
  // and the CRC.
  if (compressed_left_ == 0) {
    finish();
    return 0;
  }
  // zlib's CRC takes its length as uInt.
  std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>({capacity, compressed_left_, 1u << 30}));
  input_->read_at(next_offset_, buffer, count);
  next_offset_ += count;
  compressed_left_ -= count;
  produced_ += count;
  crc_ = static_cast<std::uint32_t>(::crc32(crc_, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(count)));
  return count;
}

void ZipEntryStream::refill_input() {
  // Reads the next chunk, or whatever is left of the entry if that is less; called only once zlib
  // has used all the buffered input.
  std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(inflater_->input.size(), compressed_left_));
  input_->read_at(next_offset_, inflater_->input.data(), count);
  next_offset_ += count;
  compressed_left_ -= count;
  inflater_->stream.next_in = inflater_->input.data();
  inflater_->stream.avail_in = static_cast<uInt>(count);
}

std::size_t ZipEntryStream::read_deflated(char* buffer, std::size_t capacity) {
  if (!inflater_) inflater_ = std::make_unique<Inflater>();
  z_stream& stream = inflater_->stream;
  // Room for at most one byte beyond the declared size, so an overlong entry fails at once.
  std::uint64_t room = entry_.uncompressed_size - std::min(produced_, entry_.uncompressed_size) + 1;
  std::size_t limit = static_cast<std::size_t>(std::min<std::uint64_t>({capacity, room, 0xFFFFFFFFu}));
  stream.next_out = reinterpret_cast<Bytef*>(buffer);
  stream.avail_out = static_cast<uInt>(limit);
  // Loops while nothing has been written, feeding input as zlib uses it up, so each call returns
  // at least one byte, ends the entry or throws.
  while (stream.avail_out == limit) {
    if (stream.avail_in == 0 && compressed_left_ > 0) refill_input();
    int code = ::inflate(&stream, Z_NO_FLUSH);
    std::size_t count = limit - stream.avail_out;
    produced_ += count;
    if (produced_ > entry_.uncompressed_size)
      throw ZipError("entry " + entry_.name + " is larger than its declared size");
    crc_ = static_cast<std::uint32_t>(::crc32(crc_, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(count)));
    if (code == Z_STREAM_END) {
      // Bytes produced together with the end are returned first; the next call gets Z_STREAM_END
      // again with nothing new and finishes.
      if (count > 0) return count;
      finish();
      return 0;
    }
    // With no input buffered and none left to read, zlib cannot go on, so the data ended before
    // the deflate stream did.
    if (code == Z_BUF_ERROR && stream.avail_in == 0 && compressed_left_ == 0) {
      throw ZipError("compressed data of " + entry_.name + " ends unexpectedly");
    }
    if (code != Z_OK && code != Z_BUF_ERROR) {
      throw ZipError("compressed data of " + entry_.name + " is invalid", inflate_message(stream, code));
    }
  }
  return limit - stream.avail_out;
}

void ZipEntryStream::finish() {
  finished_ = true;
  // Compared only after the last byte, so earlier reads may already have handed out data of an
  // entry that fails here.
  if (produced_ != entry_.uncompressed_size)
    throw ZipError("entry " + entry_.name + " is smaller than its declared size");
  if (crc_ != entry_.crc32) throw ZipError("CRC-32 of " + entry_.name + " does not match");
}

}  // namespace tz::zip
