/*
 * Writes a ZIP archive front to back through ZipOutput. The one exception is that each entry's
 * local header is first written with zero CRC and sizes, then rewritten in place by finish_entry.
 * An entry's data takes one of three paths: write feeds the shared z_stream, write_deflated copies
 * bytes deflated beforehand, and write_streamed either gathers the data for the shared stream or
 * deflates it in 1 MiB pieces on std::async tasks that are emitted in order. Calls must run
 * start_entry, one data path and finish_entry for each entry, then finish once. offset_ counts
 * every emitted byte and places the headers and the directory.
 */
#include "zip/zip_writer.h"

#include <algorithm>
#include <deque>
#include <future>
#include <thread>

#include "common/thread_budget.h"

namespace tz::zip {
namespace {

constexpr std::size_t kDeflateBufferSize = 256 * 1024;
// Negative window bits give raw deflate with a 32 KiB window, with no zlib header or Adler-32
// trailer, which is the form ZIP's deflate method stores.
constexpr int kRawDeflateWindowBits = -15;
// zlib's largest hash table: about an eighth faster on incompressible images than the default 8.
constexpr int kMemLevel = 9;
// zlib takes its input length as uInt.
constexpr std::size_t kMaxDeflateInput = 1u << 30;

std::string zlib_text(const z_stream& stream, int code) {
  return in_context("zlib-Fehler " + std::to_string(code), stream.msg ? stream.msg : "");
}

// Below this a document is deflated in one stream on the calling thread.
constexpr std::size_t kParallelThreshold = 16 * 1024 * 1024;
constexpr std::size_t kPieceSize = 1024 * 1024;
// Deflate looks back at most this far, so a piece that starts with it as dictionary compresses
// almost as well as one stream would.
constexpr std::size_t kDictionarySize = 32 * 1024;

struct WholePiece {
  std::string compressed;
  std::uint32_t crc32 = 0;
  std::size_t size = 0;
};

// Shared by the writer's own stream, deflate_entry and every piece, so all of them deflate with
// one level, window and memory setting.
int start_deflate(z_stream& stream) {
  return deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, kRawDeflateWindowBits, kMemLevel, Z_DEFAULT_STRATEGY);
}

// One piece of a stream split into pieces: flushed to a byte boundary, or finished when it is the last.
WholePiece deflate_piece(std::string_view dictionary, std::string_view piece, bool last) {
  z_stream stream{};
  int code = start_deflate(stream);
  if (code != Z_OK) throw ZipError(zlib_text(stream, code));
  WholePiece deflated{std::string(),
                      static_cast<std::uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size()))),
                      piece.size()};
  // Primes the window with the previous piece's tail so back references may reach into it; a
  // decoder already holds those bytes because the pieces' outputs are concatenated.
  if (!dictionary.empty()) {
    code = deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                                static_cast<uInt>(dictionary.size()));
  }
  if (code == Z_OK) {
    deflated.compressed.resize(deflateBound(&stream, static_cast<uLong>(piece.size())) + 64);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    stream.avail_in = static_cast<uInt>(piece.size());
    stream.next_out = reinterpret_cast<Bytef*>(deflated.compressed.data());
    stream.avail_out = static_cast<uInt>(deflated.compressed.size());
    // Z_SYNC_FLUSH ends a middle piece on a byte boundary without a final block, so the next
    // piece's output can follow it directly; only the last piece sets the final-block bit.
    code = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    // One call must do all the work. A middle piece counts as complete only with all input taken
    // and output room left over, because with avail_out at 0 zlib may still hold output. An
    // incomplete Z_OK becomes Z_BUF_ERROR so that it throws.
    bool complete = last ? code == Z_STREAM_END : code == Z_OK && stream.avail_in == 0 && stream.avail_out != 0;
    if (complete) code = Z_OK;
    if (!complete && code == Z_OK) code = Z_BUF_ERROR;
  }
  // When deflateSetDictionary failed, the buffer is still empty and avail_out still 0, so this
  // leaves it empty.
  deflated.compressed.resize(deflated.compressed.size() - stream.avail_out);
  // The message is taken while the stream is live, and deflateEnd runs before the throw, so the
  // zlib state is freed on every path.
  std::string message = code == Z_OK ? std::string() : zlib_text(stream, code);
  deflateEnd(&stream);
  if (!message.empty()) throw ZipError(message);
  return deflated;
}

}  // namespace

DeflatedEntry deflate_entry(std::string_view bytes) {
  // The limit also keeps the uInt length casts in deflate_piece exact.
  if (bytes.size() >= kMax32) throw ZipError("Eintrag ist zu gross fuer eine Komprimierung am Stueck");
  WholePiece whole = deflate_piece({}, bytes, true);
  return {std::move(whole.compressed), whole.crc32, whole.size};
}

ZipWriter::ZipWriter(ZipOutput& output) : output_(output), buffer_(kDeflateBufferSize, '\0') {
  int code = start_deflate(stream_);
  if (code != Z_OK) throw ZipError(zlib_text(stream_, code));
}

ZipWriter::~ZipWriter() { deflateEnd(&stream_); }

void ZipWriter::emit(std::string_view bytes) {
  output_.write(bytes);
  offset_ += bytes.size();
}

void ZipWriter::start_entry(std::string name) {
  if (in_entry_ || finished_) throw ZipError("ZIP-Eintrag kann jetzt nicht begonnen werden");
  if (name.size() > kMax16) throw ZipError("Name des Dateieintrags ist zu lang: " + name);
  int code = deflateReset(&stream_);
  if (code != Z_OK) throw ZipError(zlib_text(stream_, code));
  // This is a placeholder with zero CRC and sizes. finish_entry rewrites it at this same offset,
  // which works because its length depends only on the name.
  current_ = EntryRecord{std::move(name), 0, 0, 0, offset_};
  emit(encode_local_header(current_));
  in_entry_ = true;
  deflated_elsewhere_ = false;
}

void ZipWriter::write(std::string_view bytes) {
  if (!in_entry_) throw ZipError("Kein ZIP-Eintrag ist begonnen");
  if (deflated_elsewhere_ || streamed_) throw ZipError("ZIP-Eintrag kann jetzt nicht geschrieben werden");
  while (!bytes.empty()) {
    std::string_view chunk = bytes.substr(0, kMaxDeflateInput);
    bytes.remove_prefix(chunk.size());
    // The check runs before the CRC and size change, so a refused chunk leaves the record
    // untouched. At 0xFFFFFFFE bytes, one more byte reaches kMax32 and throws.
    if (current_.uncompressed_size + chunk.size() >= kMax32) {
      throw ZipError("Dateieintrag " + current_.name + " erreicht 4 GiB und ist zu gross fuer das Archiv");
    }
    current_.crc32 = static_cast<std::uint32_t>(
        crc32(current_.crc32, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size())));
    current_.uncompressed_size += chunk.size();
    deflate_into_output(chunk, Z_NO_FLUSH);
  }
}

void ZipWriter::check_entry_size(std::uint64_t uncompressed, std::uint64_t compressed) const {
  if (uncompressed >= kMax32 || compressed >= kMax32) {
    throw ZipError("Dateieintrag " + current_.name + " erreicht 4 GiB und ist zu gross fuer das Archiv");
  }
}

// The whole data of an entry comes in one piece, into an entry nothing was written to yet.
void ZipWriter::refuse_unless_fresh_entry() const {
  if (!in_entry_ || deflated_elsewhere_ || streamed_ || current_.uncompressed_size != 0) {
    throw ZipError("ZIP-Eintrag kann jetzt nicht geschrieben werden");
  }
}

void ZipWriter::write_deflated(const DeflatedEntry& deflated) {
  refuse_unless_fresh_entry();
  check_entry_size(deflated.uncompressed_size, deflated.compressed.size());
  current_.crc32 = deflated.crc32;
  current_.uncompressed_size = deflated.uncompressed_size;
  current_.compressed_size = deflated.compressed.size();
  deflated_elsewhere_ = true;
  emit(deflated.compressed);
}

void ZipWriter::write_streamed(std::string_view bytes) {
  if (!streamed_) {
    refuse_unless_fresh_entry();
    streamed_ = true;
    submitted_ = 0;
  }
  while (!bytes.empty()) {
    if (!in_pieces_) {
      // Small documents stay one stream on this thread, as if written whole.
      std::size_t take = std::min(bytes.size(), kParallelThreshold - pending_.size());
      pending_.append(bytes.substr(0, take));
      bytes.remove_prefix(take);
      if (pending_.size() < kParallelThreshold) return;
      in_pieces_ = true;
      deflated_elsewhere_ = true;
      // The first pieces come out of the buffered start.
      std::string start = std::move(pending_);
      pending_.clear();
      // Example: the 16 MiB start yields pieces 0 to 14 submitted here, while piece 15 stays in
      // pending_ until later input or finish_entry shows whether it is the last.
      for (std::size_t at = 0; at < start.size(); at += kPieceSize) {
        if (pending_.size() == kPieceSize) submit_piece(false);
        pending_.assign(start, at, kPieceSize);
      }
      continue;
    }
    // A full piece waits for the next byte: only the piece that ends the data finishes the stream.
    if (pending_.size() == kPieceSize) submit_piece(false);
    // Example: 20 MiB plus 5 bytes gives 21 pieces, twenty of 1 MiB and a 5-byte last one deflated
    // with Z_FINISH.
    std::size_t take = std::min(bytes.size(), kPieceSize - pending_.size());
    pending_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
  }
}

void ZipWriter::submit_piece(bool last) {
  // hardware_concurrency may return 0, which the clamp turns into 1, so the window runs from 3 to
  // 10; four hardware threads give 6.
  const std::size_t window = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8) + 2;
  // When the window is full, the oldest piece is awaited and emitted first, which bounds how many
  // inputs and outputs are held.
  if (pieces_.size() >= window) emit_first_piece();
  // The task and the next piece's dictionary share these bytes without a copy; they stay alive
  // until both are done.
  auto piece = std::make_shared<const std::string>(std::move(pending_));
  pending_ = std::string();
  pending_.reserve(kPieceSize);
  auto dictionary_source = previous_piece_;
  submitted_ += piece->size();
  check_entry_size(submitted_, 0);
  // Without a free thread the piece is deflated here, when its turn comes to be written.
  ThreadBudget::Slot thread = backup_thread_budget().try_take();
  // A deferred task runs inside get in emit_first_piece on this thread.
  const auto policy = thread ? std::launch::async : std::launch::deferred;
  pieces_.push_back(std::async(policy, [piece, dictionary_source, last, thread = std::move(thread)]() mutable {
    std::string_view dictionary;
    if (dictionary_source) {
      std::string_view before(*dictionary_source);
      // This takes the last 32768 bytes of the previous piece, or all of it when shorter.
      dictionary = before.substr(before.size() - std::min(before.size(), kDictionarySize));
    }
    DeflatedPiece deflated;
    auto whole = deflate_piece(dictionary, *piece, last);
    deflated.compressed = std::move(whole.compressed);
    deflated.crc32 = whole.crc32;
    deflated.size = whole.size;
    thread.release();
    return deflated;
  }));
  previous_piece_ = std::move(piece);
}

void ZipWriter::emit_first_piece() {
  DeflatedPiece piece = pieces_.front().get();
  pieces_.pop_front();
  check_entry_size(current_.uncompressed_size + piece.size, current_.compressed_size + piece.compressed.size());
  // crc32_combine gives the CRC of the earlier data followed by this piece. Starting from 0, the
  // CRC of no bytes, the first piece's CRC passes through unchanged.
  current_.crc32 =
      static_cast<std::uint32_t>(crc32_combine(current_.crc32, piece.crc32, static_cast<z_off_t>(piece.size)));
  current_.uncompressed_size += piece.size;
  current_.compressed_size += piece.compressed.size();
  emit(piece.compressed);
}

void ZipWriter::finish_streamed() {
  if (!in_pieces_) {
    // The whole entry, under 16 MiB, goes through write into the shared stream. finish_entry then
    // adds Z_FINISH, since deflated_elsewhere_ is still false.
    std::string start = std::move(pending_);
    pending_.clear();
    write(start);
    return;
  }
  // The last piece is never empty, because after the switch pending_ always holds at least one
  // byte.
  submit_piece(true);
  while (!pieces_.empty()) emit_first_piece();
  previous_piece_.reset();
}

void ZipWriter::deflate_into_output(std::string_view input, int flush) {
  stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream_.avail_in = static_cast<uInt>(input.size());
  while (true) {
    stream_.next_out = reinterpret_cast<Bytef*>(buffer_.data());
    stream_.avail_out = static_cast<uInt>(buffer_.size());
    int code = deflate(&stream_, flush);
    if (code == Z_STREAM_ERROR) throw ZipError(zlib_text(stream_, code));
    std::size_t produced = buffer_.size() - stream_.avail_out;
    // The check runs before counting, so compressed_size stays below kMax32 and refused output is
    // never emitted.
    if (current_.compressed_size + produced >= kMax32) {
      throw ZipError("Dateieintrag " + current_.name + " erreicht 4 GiB und ist zu gross fuer das Archiv");
    }
    current_.compressed_size += produced;
    emit(std::string_view(buffer_.data(), produced));
    // Without Z_FINISH, output room left over means deflate took all input and has nothing more to
    // flush.
    if (flush == Z_FINISH ? code == Z_STREAM_END : stream_.avail_out != 0) break;
  }
}

void ZipWriter::finish_entry() {
  if (!in_entry_) throw ZipError("Kein ZIP-Eintrag ist begonnen");
  if (streamed_) {
    // This is cleared first because finish_streamed may call write, which refuses while streamed_
    // is set.
    streamed_ = false;
    finish_streamed();
  }
  if (!deflated_elsewhere_) deflate_into_output({}, Z_FINISH);
  // The final header is as long as the placeholder, so overwriting it shifts no later bytes.
  output_.write_at(current_.local_header_offset, encode_local_header(current_));
  total_uncompressed_ += current_.uncompressed_size;
  entries_.push_back(std::move(current_));
  current_ = EntryRecord{};
  in_entry_ = false;
}

void ZipWriter::finish() {
  if (in_entry_ || finished_) throw ZipError("ZIP-Archiv kann jetzt nicht abgeschlossen werden");
  const std::uint64_t directory_offset = offset_;
  std::string directory;
  for (const auto& entry : entries_) {
    directory += encode_central_record(entry);
    // The directory goes out in batches of about 256 KiB, so it is never held whole.
    if (directory.size() >= kDeflateBufferSize) {
      emit(directory);
      directory.clear();
    }
  }
  emit(directory);
  const std::uint64_t directory_size = offset_ - directory_offset;
  emit(encode_end_of_archive(entries_.size(), directory_size, directory_offset));
  finished_ = true;
}

}  // namespace tz::zip
