#pragma once

#include <zlib.h>

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "zip/zip_error.h"
#include "zip/zip_writer_headers.h"

namespace tz::zip {

// Where the archive bytes go. Failures throw (std::system_error for the operating system's).
class ZipOutput {
 public:
  virtual ~ZipOutput() = default;
  virtual void write(std::string_view bytes) = 0;
  // Overwrites bytes written earlier; used to fill in a local header once its entry is complete.
  virtual void write_at(std::uint64_t offset, std::string_view bytes) = 0;
};

// One entry's data deflated with the writer's settings, away from the writer (on another thread).
struct DeflatedEntry {
  std::string compressed;
  std::uint32_t crc32 = 0;
  std::uint64_t uncompressed_size = 0;
};

// The very bytes the writer produces for `bytes` written into one entry. Throws ZipError.
DeflatedEntry deflate_entry(std::string_view bytes);

// Writes a ZIP archive front to back: every entry deflated at level 6 with the fixed settings of
// zip_writer_headers.h; the local header is filled in afterwards, so no data descriptors.
// Only the deflate buffer is held, whatever the size of an entry.
class ZipWriter {
 public:
  explicit ZipWriter(ZipOutput& output);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  void start_entry(std::string name);
  // Fails once the entry would reach 4 GiB, compressed or not.
  void write(std::string_view bytes);
  // In place of write: the whole data of the entry, deflated by deflate_entry.
  void write_deflated(const DeflatedEntry& deflated);
  // In place of write: the data of the entry, in as many calls as the caller likes. Below 16 MiB
  // the entry is one deflate stream; from there on it is deflated on worker threads in 1 MiB
  // pieces that join into one deflate stream, a few pieces held at a time. The bytes depend only
  // on the data, never on how it was cut into calls.
  void write_streamed(std::string_view bytes);
  // write_streamed with the whole data at once.
  void write_whole(std::string_view bytes) { write_streamed(bytes); }
  void finish_entry();
  // Central directory and end records.
  void finish();

  std::uint64_t entry_count() const { return entries_.size(); }
  std::uint64_t total_uncompressed_size() const { return total_uncompressed_; }

 private:
  void deflate_into_output(std::string_view input, int flush);
  void check_entry_size(std::uint64_t uncompressed, std::uint64_t compressed) const;
  void refuse_unless_fresh_entry() const;
  void emit(std::string_view bytes);
  void submit_piece(bool last);
  void emit_first_piece();
  void finish_streamed();

  struct DeflatedPiece {
    std::string compressed;
    std::uint32_t crc32 = 0;
    std::size_t size = 0;
  };

  ZipOutput& output_;
  z_stream stream_{};
  std::vector<EntryRecord> entries_;
  EntryRecord current_;
  bool in_entry_ = false;
  bool deflated_elsewhere_ = false;
  bool finished_ = false;
  std::uint64_t offset_ = 0;
  std::uint64_t total_uncompressed_ = 0;
  std::string buffer_;
  // write_streamed: what is not yet deflated, and the pieces on their way.
  bool streamed_ = false;
  bool in_pieces_ = false;
  std::uint64_t submitted_ = 0;
  std::string pending_;
  std::shared_ptr<const std::string> previous_piece_;
  std::deque<std::future<DeflatedPiece>> pieces_;
};

}  // namespace tz::zip
