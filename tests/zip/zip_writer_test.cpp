/*
 * Tests a streaming ZIP writer at two levels: the header encoders are checked field by field
 * through a matching parser, and whole archives are written and read back. Archives go either into
 * an in-memory output or into a backup target file. They are compared with the inputs, with a
 * reference raw deflate at level 6 and with libzip. The tests drive ZipWriter in the order
 * start_entry, then data through write, write_streamed, write_whole or write_deflated, then
 * finish_entry, with finish once at the end. Inputs come from seeded generators, so two writes of
 * the same data can be compared byte for byte.
 */
#include "zip/zip_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <zip.h>

#include "backup/backup_target_file.h"
#include "backup/written_archive.h"
#include "support/temp_dir.h"

namespace tz::zip {
namespace {

using namespace tz::backup::test_archive;

// In-memory ZipOutput: write appends at the end, and write_at overwrites bytes that were already
// written.
class StringOutput : public ZipOutput {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  void write_at(std::uint64_t offset, std::string_view bytes) override {
    // A patch that would reach past the written bytes fails the test instead of growing the
    // string. ASSERT here returns only from write_at.
    ASSERT_LE(offset + bytes.size(), bytes_.size());
    std::memcpy(bytes_.data() + offset, bytes.data(), bytes.size());
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The bytes depend only on size and seed, so repeated runs compare equal. Random data barely
// compresses, which makes the deflated entry about as large as its input.
std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 engine(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(engine() & 0xFF);
  return bytes;
}

// Reference compressor: raw deflate (negative window bits, so no zlib header or trailer) at level
// 6 with memory level 9. The writer's compressed data must match its output byte for byte.
std::string deflate_level_6(std::string_view input) {
  z_stream stream{};
  deflateInit2(&stream, 6, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  // deflateBound is large enough for a single deflate call with Z_FINISH to complete the whole
  // stream.
  std::string out(deflateBound(&stream, input.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  // avail_out is the unused tail of the buffer, so this keeps exactly the bytes produced.
  out.resize(out.size() - stream.avail_out);
  deflateEnd(&stream);
  return out;
}

struct Entry {
  std::string name;
  std::string content;
};

// A mix that covers the empty entry, a non-ASCII name and data that spans several deflate buffers.
std::vector<Entry> sample_entries() {
  std::string text;
  // Repetitive JSON-like text that deflates well, in contrast to the random entries.
  for (int i = 0; i < 2000; ++i) text += "{\n  \"line\": " + std::to_string(i) + "\n},\n";
  return {{"manifest.json", "{\n  \"format\": \"tavori-learn-backup\"\n}"},
          {"data.json", text},
          {"media/empty.png", ""},
          {"media/Übung/ä.png", random_bytes(3 * 1024 * 1024 + 17, 7)},
          {"deck-covers/c.webp", random_bytes(5000, 9)}};
}

// Writes each entry in fixed-size pieces and then closes the archive. An empty content skips the
// inner loop, so that entry gets start_entry followed directly by finish_entry.
void write_entries(ZipWriter& zip, const std::vector<Entry>& entries) {
  for (const auto& entry : entries) {
    zip.start_entry(entry.name);
    // Uneven pieces, as a file read in chunks would give.
    for (std::size_t at = 0; at < entry.content.size(); at += 100'003) {
      // substr clamps at the end. For example, the 3 MiB + 17 byte entry (3,145,745 bytes) takes
      // 32 calls, and the last one carries 45,652 bytes.
      zip.write(std::string_view(entry.content).substr(at, 100'003));
    }
    zip.finish_entry();
  }
  zip.finish();
}

// The local header offset in the central record saturates at 0xFFFFFFFF. A zip64 extra field
// holding the real offset appears from that value upward, including the value itself, and never
// below it.
TEST(ZipWriterHeaders, CentralRecordCarriesZip64OffsetOnlyFromAllOnesOffset) {
  struct Case {
    std::uint64_t offset;
    std::uint64_t offset_field;
    bool zip64_extra;
  };
  const Case cases[] = {
      {0, 0, false},
      {0xFFFFFFFE, 0xFFFFFFFE, false},
      {0xFFFFFFFF, 0xFFFFFFFF, true},
      {0x123456789, 0xFFFFFFFF, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    // Fields are given in the order name, CRC, compressed size, uncompressed size and local header
    // offset, as the expectations below read them back.
    EntryRecord entry{"media/a.png", 0xCAFEBABE, 100, 200, c.offset};
    std::string bytes = encode_central_record(entry);
    CentralRecord record = parse_central_record(bytes, 0);
    EXPECT_EQ(record.local_header_offset, c.offset_field);
    EXPECT_EQ(record.version_needed, 20u);
    EXPECT_EQ(record.version_made_by, 0x0314u);
    EXPECT_EQ(record.crc32, 0xCAFEBABEu);
    EXPECT_EQ(record.compressed_size, 100u);
    EXPECT_EQ(record.uncompressed_size, 200u);
    EXPECT_EQ(record.name, "media/a.png");
    if (c.zip64_extra) {
      // The zip64 extra is 12 bytes: a 2-byte header id of 1, a 2-byte data size of 8, then the
      // 8-byte offset.
      ASSERT_EQ(record.extra.size(), 12u);
      EXPECT_EQ(read_le(record.extra, 0, 2), 0x0001u);
      EXPECT_EQ(read_le(record.extra, 2, 2), 8u);
      EXPECT_EQ(read_le(record.extra, 4, 8), c.offset);
    } else {
      EXPECT_EQ(record.extra_length, 0u);
    }
    // The central record is a fixed 46 bytes followed by the name and the extra, with no comment.
    EXPECT_EQ(bytes.size(), 46 + record.name_length + record.extra_length);
  }
}

TEST(ZipWriterHeaders, LocalHeaderHoldsTheEntryFieldsAndNoExtra) {
  // The compressed size sits one below saturation, and the offset is above 32 bits. The local
  // header has no offset field, so the offset leaves no trace here.
  EntryRecord entry{"media/ö.png", 0x01020304, 0xFFFFFFFE, 7, 0x1'0000'0000};
  std::string bytes = encode_local_header(entry);
  LocalHeader header = parse_local_header(bytes, 0);
  EXPECT_EQ(bytes.size(), 30 + entry.name.size());
  EXPECT_EQ(header.signature, 0x04034b50u);
  EXPECT_EQ(header.version_needed, 20u);
  EXPECT_EQ(header.flags, 0x0800u);
  EXPECT_EQ(header.method, 8u);
  EXPECT_EQ(header.time, 0u);
  // Time and date are constants, so the same inputs always give the same bytes.
  EXPECT_EQ(header.date, 0x21u);
  EXPECT_EQ(header.crc32, 0x01020304u);
  EXPECT_EQ(header.compressed_size, 0xFFFFFFFEu);
  EXPECT_EQ(header.uncompressed_size, 7u);
  EXPECT_EQ(header.extra_length, 0u);
  EXPECT_EQ(header.name, entry.name);
}

TEST(ZipWriterHeaders, FlagsMarkUtf8OnlyForNamesWithHighBytes) {
  EXPECT_EQ(general_purpose_flags("media/a.png"), 0);
  // 0x7f is still ASCII. Only bytes of 0x80 and above set the UTF-8 flag.
  EXPECT_EQ(general_purpose_flags("media/\x7f.png"), 0);
  EXPECT_EQ(general_purpose_flags("media/\xc3\xa4.png"), 0x0800);
}

// The entry count saturates at 0xFFFF, and size and offset saturate at 0xFFFFFFFF. Zip64 records
// are added only when a value reaches that saturated form. Exactly 65535 entries fits without
// zip64, while a size or offset of exactly 0xFFFFFFFF needs it.
TEST(ZipWriterHeaders, EndRecordsSaturateAndAddZip64AtTheirThresholds) {
  struct Case {
    std::uint64_t count, size, offset;
    bool zip64;
    std::uint64_t count16, size32, offset32;
  };
  const Case cases[] = {
      {0, 0, 0, false, 0, 0, 0},
      {65535, 100, 200, false, 0xFFFF, 100, 200},
      {65536, 100, 200, true, 0xFFFF, 100, 200},
      {3, 0xFFFFFFFE, 0xFFFFFFFE, false, 3, 0xFFFFFFFE, 0xFFFFFFFE},
      {3, 100, 0xFFFFFFFF, true, 3, 100, 0xFFFFFFFF},
      {3, 0xFFFFFFFF, 100, true, 3, 0xFFFFFFFF, 100},
      {3, 100, 0x2'0000'0000, true, 3, 100, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " " << c.size << " " << c.offset);
    std::string bytes = encode_end_of_archive(c.count, c.size, c.offset);
    // With zip64 the output is the 56-byte zip64 end record, the 20-byte locator and the 22-byte
    // classic end record, in that order.
    ASSERT_EQ(bytes.size(), c.zip64 ? 56u + 20u + 22u : 22u);
    // The classic end record is always the last 22 bytes, since there is no comment.
    EndRecord end = parse_end_record(bytes, bytes.size() - 22);
    EXPECT_EQ(end.signature, 0x06054b50u);
    EXPECT_EQ(end.disk, 0u);
    EXPECT_EQ(end.directory_disk, 0u);
    EXPECT_EQ(end.disk_entries, c.count16);
    EXPECT_EQ(end.total_entries, c.count16);
    EXPECT_EQ(end.directory_size, c.size32);
    EXPECT_EQ(end.directory_offset, c.offset32);
    EXPECT_EQ(end.comment_length, 0u);
    if (!c.zip64) continue;
    EXPECT_EQ(read_le(bytes, 0, 4), 0x06064b50u);
    // Record size counts the bytes after this 12-byte prefix: 56 - 12 = 44.
    EXPECT_EQ(read_le(bytes, 4, 8), 44u);
    EXPECT_EQ(read_le(bytes, 12, 2), 0x0314u);
    EXPECT_EQ(read_le(bytes, 14, 2), 45u);
    EXPECT_EQ(read_le(bytes, 16, 4), 0u);
    EXPECT_EQ(read_le(bytes, 20, 4), 0u);
    EXPECT_EQ(read_le(bytes, 24, 8), c.count);
    EXPECT_EQ(read_le(bytes, 32, 8), c.count);
    EXPECT_EQ(read_le(bytes, 40, 8), c.size);
    EXPECT_EQ(read_le(bytes, 48, 8), c.offset);
    EXPECT_EQ(read_le(bytes, 56, 4), 0x07064b50u);
    EXPECT_EQ(read_le(bytes, 60, 4), 0u);
    // The locator points at the zip64 end record, which starts right after the central directory.
    // For example, offset 0x2'0000'0000 plus size 100 gives 0x2'0000'0064.
    EXPECT_EQ(read_le(bytes, 64, 8), c.offset + c.size);
    EXPECT_EQ(read_le(bytes, 72, 4), 1u);
  }
}

// Entries must be laid out back to back: each local header starts where the previous entry's
// compressed data ends. The checks below therefore also rule out trailing data descriptors.
TEST(ZipWriter, WritesEveryEntryDeflatedAtLevelSixWithTheFixedFields) {
  const auto entries = sample_entries();
  StringOutput output;
  ZipWriter zip(output);
  write_entries(zip, entries);
  const std::string& bytes = output.bytes();

  // The sample stays below every zip64 threshold, so no zip64 end record may be present.
  WrittenArchive archive = parse_written_archive(bytes);
  ASSERT_EQ(archive.central.size(), entries.size());
  EXPECT_FALSE(archive.has_zip64_end);
  expect_fixed_entry_fields(archive);

  std::size_t expected_offset = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    const LocalHeader& local = archive.local[i];
    EXPECT_EQ(archive.central[i].name, entries[i].name);
    EXPECT_EQ(archive.central[i].local_header_offset, expected_offset);
    EXPECT_EQ(local.uncompressed_size, entries[i].content.size());
    EXPECT_EQ(local.crc32, crc_of(entries[i].content));
    EXPECT_EQ(bytes.substr(local.data_offset, local.compressed_size), deflate_level_6(entries[i].content));
    EXPECT_EQ(entry_bytes(bytes, local), entries[i].content);
    // The next entry's header must start right after this entry's compressed data.
    expected_offset = local.data_offset + local.compressed_size;
  }
  // Nothing between the last entry, the directory and the end record.
  EXPECT_EQ(archive.end.directory_offset, expected_offset);
  // The directory must end exactly where the classic end record begins.
  EXPECT_EQ(archive.end.directory_offset + archive.end.directory_size, archive.end_offset);
  EXPECT_EQ(archive.end.total_entries, entries.size());
}

// Entries deflated away from the writer, as the export does for images on worker threads, give
// the archive the same bytes as the same contents streamed through it.
TEST(ZipWriter, EntriesDeflatedElsewhereGiveTheSameArchiveBytes) {
  // Identical archive bytes require deflate_entry to produce exactly what the writer's own
  // compression produces for the same content.
  const auto entries = sample_entries();
  StringOutput streamed;
  ZipWriter streaming(streamed);
  write_entries(streaming, entries);

  StringOutput ahead;
  ZipWriter zip(ahead);
  for (const auto& entry : entries) {
    zip.start_entry(entry.name);
    zip.write_deflated(deflate_entry(entry.content));
    zip.finish_entry();
  }
  zip.finish();
  EXPECT_EQ(ahead.bytes(), streamed.bytes());

  // Deflated data goes into a fresh entry only, and nothing more is written into it afterwards.
  ZipWriter mixed(ahead);
  EXPECT_THROW(mixed.write_deflated(deflate_entry("x")), zip::ZipError);
  mixed.start_entry("media/a.png");
  mixed.write("a");
  EXPECT_THROW(mixed.write_deflated(deflate_entry("x")), zip::ZipError);
  mixed.finish_entry();
  mixed.start_entry("media/b.png");
  mixed.write_deflated(deflate_entry("b"));
  EXPECT_THROW(mixed.write("b"), zip::ZipError);
}

// A large document is deflated in pieces on several threads; the pieces read back as one stream
// with the document's CRC, and the same document always gives the same bytes.
TEST(ZipWriter, ALargeDocumentWrittenWholeReadsBackAsOneEntry) {
  // The document grows past 40 MiB + 12345 bytes. Ids cycle through i * 7919 mod 100003, so lines
  // vary while staying compressible.
  std::string text;
  for (int i = 0; text.size() < 40 * 1024 * 1024 + 12345; ++i) {
    text += "{\"id\": \"review-" + std::to_string(i * 7919LL % 100'003) + "\", \"rating\": " + std::to_string(i % 4) +
            "},\n";
  }
  // A random tail makes the end of the document incompressible as well.
  text += random_bytes(70'000, 3);
  auto write_document = [&] {
    StringOutput output;
    ZipWriter zip(output);
    zip.start_entry("data.json");
    zip.write_whole(text);
    zip.finish_entry();
    zip.finish();
    return output.bytes();
  };
  const std::string bytes = write_document();
  WrittenArchive archive = parse_written_archive(bytes);
  ASSERT_EQ(archive.local.size(), 1u);
  expect_fixed_entry_fields(archive);
  EXPECT_EQ(archive.local[0].uncompressed_size, text.size());
  EXPECT_EQ(archive.local[0].crc32, crc_of(text));
  EXPECT_TRUE(entry_bytes(bytes, archive.local[0]) == text);
  // Compressed data under a third of the input shows that the pieces were really deflated, not
  // stored.
  EXPECT_LT(archive.local[0].compressed_size, text.size() / 3);
  // A second run must give the same bytes, so threaded compression may not depend on scheduling.
  EXPECT_TRUE(write_document() == bytes);
}

// A document streamed in pieces of any size gives the bytes of the same document written whole,
// on both sides of the size from which it is deflated in pieces, and at piece boundaries.
TEST(ZipWriter, ADocumentStreamedInAnyPiecesGivesTheBytesOfTheWholeDocument) {
  // A call size of 0 selects write_whole, which serves as the reference for streamed writes. The
  // cases sit just below, at and just above 16 MiB, plus one beyond. They use piece sizes that
  // divide the document evenly and unevenly.
  constexpr std::size_t kMiB = 1024 * 1024;
  struct Case {
    std::size_t size;
    std::size_t call_size;
  };
  // For example, 16 MiB + 1 in pieces of 3 MiB + 5 takes six calls, and the last one carries 1 MiB
  // - 24 bytes. Size 0 makes no write_streamed call at all.
  const Case cases[] = {
      {0, 1},
      {1000, 7},
      {16 * kMiB - 1, 1'000'003},
      {16 * kMiB, 4 * kMiB},
      {16 * kMiB + 1, 3 * kMiB + 5},
      {20 * kMiB, kMiB},
  };
  // An 8 MiB random prefix followed by JSON-like filler, so larger cases mix incompressible and
  // compressible data.
  std::string text = random_bytes(8 * kMiB, 5);
  while (text.size() < 20 * kMiB + 1) text += "{\"id\": \"review-" + std::to_string(text.size() % 9973) + "\"},\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string_view document = std::string_view(text).substr(0, c.size);
    auto write = [&](std::size_t call_size) {
      StringOutput output;
      ZipWriter zip(output);
      zip.start_entry("data.json");
      if (call_size == 0) {
        zip.write_whole(document);
      } else {
        for (std::size_t at = 0; at < document.size(); at += call_size)
          zip.write_streamed(document.substr(at, call_size));
      }
      zip.finish_entry();
      zip.finish();
      return output.bytes();
    };
    const std::string whole = write(0);
    EXPECT_TRUE(write(c.call_size) == whole);
    WrittenArchive archive = parse_written_archive(whole);
    EXPECT_EQ(archive.local[0].crc32, crc_of(document));
    EXPECT_TRUE(entry_bytes(whole, archive.local[0]) == document);
  }
}

// Both counts report 0xFFFF in the classic end record. Only 65536 entries must add the zip64 end
// record, which carries the real count.
TEST(ZipWriter, MoreThan65535EntriesGetTheZip64EndRecord) {
  for (std::uint64_t count : {65535u, 65536u}) {
    SCOPED_TRACE(count);
    StringOutput output;
    ZipWriter zip(output);
    for (std::uint64_t i = 0; i < count; ++i) {
      zip.start_entry("media/" + std::to_string(i));
      zip.write("x");
      zip.finish_entry();
    }
    zip.finish();
    WrittenArchive archive = parse_written_archive(output.bytes());
    EXPECT_EQ(archive.has_zip64_end, count > 65535);
    EXPECT_EQ(archive.end.total_entries, 0xFFFFu);
    ASSERT_EQ(archive.central.size(), count);
    EXPECT_EQ(archive.central.back().name, "media/" + std::to_string(count - 1));
    EXPECT_EQ(entry_bytes(output.bytes(), archive.local.back()), "x");
  }
}

// zip_discard closes the read-only archive and frees it without writing anything back.
struct ZipArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

// The inner scope commits and destroys the target file before libzip opens the path.
TEST(ZipWriter, LibzipReadsEveryEntryBackFromTheTargetFile) {
  tz::testing::TempDir dir;
  const auto entries = sample_entries();
  const auto target = dir / "archive.tavori";
  {
    backup::BackupTargetFile file(target);
    ZipWriter zip(file);
    write_entries(zip, entries);
    file.commit();
  }

  int error = 0;
  // ZIP_CHECKCONS makes libzip cross-check the archive's structures when it opens it.
  std::unique_ptr<zip_t, ZipArchiveCloser> archive(zip_open(target.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  ASSERT_NE(archive, nullptr) << "libzip error " << error;
  ASSERT_EQ(zip_get_num_entries(archive.get(), 0), static_cast<zip_int64_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    zip_stat_t stat;
    // With ZIP_FL_ENC_STRICT, libzip decodes names as UTF-8 only when the flag is set. The
    // non-ASCII name therefore compares equal only if the writer marked it.
    ASSERT_EQ(zip_stat_index(archive.get(), i, ZIP_FL_ENC_STRICT, &stat), 0);
    EXPECT_STREQ(stat.name, entries[i].name.c_str());
    EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
    EXPECT_EQ(stat.size, entries[i].content.size());
    EXPECT_EQ(stat.crc, crc_of(entries[i].content));
    zip_file_t* file = zip_fopen_index(archive.get(), i, 0);
    ASSERT_NE(file, nullptr);
    // One byte of headroom means any surplus data would show up in the read count and fail the
    // comparison.
    std::string content(entries[i].content.size() + 1, '\0');
    zip_int64_t read = zip_fread(file, content.data(), content.size());
    EXPECT_EQ(zip_fclose(file), 0);  // libzip checks the CRC when the entry is closed
    ASSERT_GE(read, 0);
    content.resize(static_cast<std::size_t>(read));
    EXPECT_EQ(content, entries[i].content);
  }
}

TEST(ZipWriter, LibzipReadsTheZip64EndRecord) {
  tz::testing::TempDir dir;
  const auto target = dir / "many.tavori";
  {
    backup::BackupTargetFile file(target);
    ZipWriter zip(file);
    // Entries get no data; the count alone pushes the archive into zip64.
    for (int i = 0; i < 65536; ++i) {
      zip.start_entry("media/" + std::to_string(i));
      zip.finish_entry();
    }
    zip.finish();
    file.commit();
  }
  int error = 0;
  std::unique_ptr<zip_t, ZipArchiveCloser> archive(zip_open(target.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  ASSERT_NE(archive, nullptr) << "libzip error " << error;
  EXPECT_EQ(zip_get_num_entries(archive.get(), 0), 65536);
  // Index 65535 is the last entry, which lies beyond the classic 16-bit count.
  EXPECT_STREQ(zip_get_name(archive.get(), 65535, ZIP_FL_ENC_STRICT), "media/65535");
}

}  // namespace
}  // namespace tz::zip
