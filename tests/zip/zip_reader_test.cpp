/*
 * Tests the zip reader on archives built byte by byte, held in memory or written to a temporary
 * folder. The tests cover reading stored and deflated entries by exact name, decoding names, ZIP64
 * and full classic end records, the checks on declared size and CRC, refused methods, and damaged
 * archives, each of which must end in a ZipError.
 */
#include "zip/zip_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "backup/raw_zip_builder.h"
#include "support/temp_dir.h"

namespace tz::backup {
namespace {

using tz::testing::RawZipBuilder;
using tz::testing::RawZipEntry;

// Members are initialised in declaration order, so bytes exists before input is made from it, and
// input exists before reader.
struct OpenArchive {
  std::string bytes;
  zip::MemoryArchiveInput input{bytes};
  zip::ZipReader reader{input};
  explicit OpenArchive(std::string archive) : bytes(std::move(archive)), input(bytes), reader(input) {}
};

// Finds the entry by its exact name and reads it whole; a missing name throws runtime_error, which
// the test then reports as a failure.
std::string read_entry(const zip::ZipReader& reader, std::string_view name) {
  auto index = reader.find(name);
  if (!index) throw std::runtime_error("no entry " + std::string(name));
  return reader.open(*index).read_all();
}

TEST(ArchiveFileTest, AFileThatCannotBeOpenedReportsTheSystemsErrorAndReadsAsEmpty) {
  testing::TempDir dir;
  RawZipBuilder().add("a.txt", "alpha").write(dir / "a.zip");
  struct Case {
    std::string path;
    std::errc expected;
  };
  // One path that does not exist and one that is a folder; each must give the system's error code
  // and a size of 0.
  for (const Case& c : std::vector<Case>{{(dir / "missing.zip").string(), std::errc::no_such_file_or_directory},
                                         {dir.path().string(), std::errc::is_a_directory}}) {
    SCOPED_TRACE(c.path);
    std::error_code error;
    zip::ArchiveFile file(c.path, error);
    EXPECT_EQ(error, c.expected) << error.message();
    EXPECT_EQ(file.size(), 0u);
  }
  // A readable file then serves as the reader's input just like the in-memory archives.
  std::error_code error;
  zip::ArchiveFile file((dir / "a.zip").string(), error);
  ASSERT_FALSE(error) << error.message();
  zip::ZipReader reader(file);
  EXPECT_EQ(read_entry(reader, "a.txt"), "alpha");
}

TEST(ZipReaderTest, ReadsStoredAndDeflatedEntriesByExactName) {
  std::string big(300'000, 'x');
  // Every seventh byte becomes a letter, 'a' at 0, 'h' at 7 and 'o' at 14, so the 300 000 bytes
  // are not all the same.
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  OpenArchive archive(RawZipBuilder()
                          .add("data.json", big)
                          .add(RawZipEntry{"stored.bin", std::string("\0\1\2", 3), 0})
                          .add("empty", "")
                          .add("Data.json", "other case")
                          .comment("a comment the reader skips")
                          .build());

  ASSERT_EQ(archive.reader.entries().size(), 4u);
  EXPECT_EQ(read_entry(archive.reader, "data.json"), big);
  EXPECT_EQ(read_entry(archive.reader, "stored.bin"), std::string("\0\1\2", 3));
  EXPECT_EQ(read_entry(archive.reader, "empty"), "");
  EXPECT_EQ(read_entry(archive.reader, "Data.json"), "other case");
  // Lookup compares the bytes of the name, so a name that differs only in case is not found.
  EXPECT_FALSE(archive.reader.find("DATA.JSON"));
}

TEST(ZipReaderTest, DecodesNamesByTheUtf8FlagOrAsCodePage437) {
  OpenArchive archive(RawZipBuilder()
                          .add(RawZipEntry{"media/\x81"
                                           "ber.png",
                                           "a"})  // CP437 0x81 is ü
                          .add(RawZipEntry{"media/\xC3\xBC"
                                           "ber.png",
                                           "b", 8, 0x0800})                        // UTF-8 ü
                          .add(RawZipEntry{"media/\xFF\xFE.png", "c", 8, 0x0800})  // invalid UTF-8
                          .build());
  const auto& entries = archive.reader.entries();
  // Without the UTF-8 flag the first name is read as CP437, so it decodes to the same UTF-8 name
  // as the flagged second entry.
  EXPECT_EQ(entries[0].name,
            "media/\xC3\xBC"
            "ber.png");
  EXPECT_EQ(entries[1].name,
            "media/\xC3\xBC"
            "ber.png");
  // Each of the two invalid bytes becomes a U+FFFD of its own.
  EXPECT_EQ(entries[2].name, "media/\xEF\xBF\xBD\xEF\xBF\xBD.png");
  EXPECT_EQ(zip::decode_zip_entry_name("\x80\xE1\xFF", false), "\xC3\x87\xC3\x9F\xC2\xA0");  // Ç ß no-break space
  // A flagged name's broken sequences become one U+FFFD each, as every other text of the host, also at its
  // end, so that no two different raw names lose bytes into one.
  for (const auto& [raw, decoded] : std::vector<std::pair<std::string, std::string>>{
           {"media/a\xC3", "media/a\xEF\xBF\xBD"},
           {"media/\xE1\x80x", "media/\xEF\xBF\xBDx"},
           {"media/\xC0\x80", "media/\xEF\xBF\xBD\xEF\xBF\xBD"},
           {"media/\xED\xA0\x80", "media/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
       }) {
    EXPECT_EQ(zip::decode_zip_entry_name(raw, true), decoded) << raw;
  }
  // Lookup finds the first of two equal decoded names.
  EXPECT_EQ(archive.reader.find("media/\xC3\xBC"
                                "ber.png"),
            0u);
}

TEST(ZipReaderTest, ReadsTheZip64EndRecordAndTakes65535EntriesLiterally) {
  RawZipBuilder zip64;
  // force_zip64_end writes a ZIP64 end record, which the reader has to follow to find both
  // entries.
  zip64.add("a", "1").add("b", "22").force_zip64_end();
  OpenArchive with_zip64(zip64.build());
  ASSERT_EQ(with_zip64.reader.entries().size(), 2u);
  EXPECT_EQ(read_entry(with_zip64.reader, "b"), "22");

  RawZipBuilder classic;
  // The index runs from 0 to 65534, so the last name is m/65534; 0xFFFF entries fill the 16-bit
  // count of the classic end record, and that count must be taken as written.
  for (int i = 0; i < 0xFFFF; ++i) classic.add(RawZipEntry{"m/" + std::to_string(i), "", 0});
  OpenArchive full(classic.build());
  EXPECT_EQ(full.reader.entries().size(), 0xFFFFu);
  EXPECT_EQ(full.reader.entries().back().name, "m/65534");
}

// What an entry declares is the most it may yield: the reader fails on the first byte beyond it and
// never hands that byte out.
TEST(ZipReaderTest, AnEntryThatInflatesPastItsDeclaredSizeFailsAtOnce) {
  RawZipEntry bomb{"bomb", std::string(4 * 1024 * 1024, '\0')};
  // The 4 MiB of zeros declare only 10 bytes, so no more than 10 bytes may come out before the
  // error.
  bomb.declared_size = 10;
  OpenArchive archive(RawZipBuilder().add(bomb).build());
  zip::ZipEntryStream stream = archive.reader.open(0);
  char buffer[1 << 16];
  std::size_t delivered = 0;
  try {
    while (std::size_t count = stream.read(buffer, sizeof buffer)) delivered += count;
    FAIL() << "no error";
  } catch (const zip::ZipError& error) {
    EXPECT_STREQ(error.what(), "entry bomb is larger than its declared size");
  }
  EXPECT_LE(delivered, 10u);
}

TEST(ZipReaderTest, SizeAndCrcAreCheckedAtTheEndOfEveryRead) {
  struct Case {
    const char* label;
    RawZipEntry entry;
    const char* message;
  };
  RawZipEntry shorter{"e", "0123456789"};
  // The 10-byte entry claims 11 bytes, and stored_longer claims 9, one less than it holds.
  shorter.declared_size = 11;
  RawZipEntry stored_longer{"e", "0123456789", 0};
  stored_longer.declared_size = 9;
  RawZipEntry wrong_crc{"e", "0123456789"};
  wrong_crc.crc = 0x12345678;
  RawZipEntry stored_wrong_crc{"e", "0123456789", 0};
  stored_wrong_crc.crc = 1;
  const Case cases[] = {
      {"deflated, shorter than declared", shorter, "entry e is smaller than its declared size"},
      {"deflated, CRC differs", wrong_crc, "CRC-32 of e does not match"},
      {"stored, CRC differs", stored_wrong_crc, "CRC-32 of e does not match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    OpenArchive archive(RawZipBuilder().add(c.entry).build());
    try {
      // read_all reaches the end of the entry, where its size and CRC are compared.
      archive.reader.open(0).read_all();
      ADD_FAILURE() << "no error";
    } catch (const zip::ZipError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  // A stored entry whose sizes disagree cannot even be opened.
  OpenArchive archive(RawZipBuilder().add(stored_longer).build());
  EXPECT_THROW(archive.reader.open(0), zip::ZipError);
}

TEST(ZipReaderTest, RefusesEncryptionAndMethodsOtherThanStoredAndDeflate) {
  OpenArchive archive(RawZipBuilder()
                          .add(RawZipEntry{"encrypted", "x", 8, 0x0001})
                          .add(RawZipEntry{"bzip2", "BZh9", 12})
                          .add(RawZipEntry{"aes", "x", 99})
                          .build());
  const char* messages[] = {"entry encrypted is encrypted", "entry bzip2 uses unsupported compression method 12",
                            "entry aes uses unsupported compression method 99"};
  // Each entry must fail already when it is opened, before any of its data is read.
  for (std::size_t i = 0; i < 3; ++i) {
    try {
      archive.reader.open(i);
      ADD_FAILURE() << "entry " << i << " opened";
    } catch (const zip::ZipError& error) {
      EXPECT_STREQ(error.what(), messages[i]);
    }
  }
}

TEST(ZipReaderTest, DamagedDirectoriesAndHeadersFailWithoutReadingOutOfBounds) {
  std::string good = RawZipBuilder().add("data.json", "{}").add("media/a.png", "PNG").build();
  // The first central directory record and the end record are found by their signatures; rfind
  // takes the end record as the last match.
  std::size_t directory_offset = good.find("PK\x01\x02");
  std::size_t end_offset = good.rfind("PK\x05\x06");

  auto expect_reader_error = [](std::string bytes, const char* label) {
    SCOPED_TRACE(label);
    zip::MemoryArchiveInput input(bytes);
    try {
      zip::ZipReader reader(input);
      // Opening and reading every entry lets damage in a local header or in the data show up as
      // well, not only damage in the directory.
      for (std::size_t i = 0; i < reader.entries().size(); ++i) reader.open(i).read_all();
      ADD_FAILURE() << "no error";
    } catch (const zip::ZipError&) {
    }
  };
  expect_reader_error("", "empty file");
  expect_reader_error("not a zip archive at all, just text", "no end record");
  expect_reader_error(good.substr(0, good.size() - 1), "end record cut short");

  std::string count_too_big = good;
  // Replaces the 2 in the end record's total entry count.
  count_too_big[end_offset + 10] = 50;  // 50 entries in a directory that holds 2
  expect_reader_error(count_too_big, "entry count beyond the directory");

  std::string offset_outside = good;
  // Byte 19 is the highest byte of the four-byte directory offset, so the offset becomes at least
  // 0x7F000000.
  offset_outside[end_offset + 19] = 0x7F;  // directory offset far beyond the file
  expect_reader_error(offset_outside, "directory outside the file");

  std::string bad_signature = good;
  // 'X' replaces the K of the PK signature.
  bad_signature[directory_offset + 1] = 'X';
  expect_reader_error(bad_signature, "damaged central record");

  std::string name_too_long = good;
  // Byte 29 is the high byte of the two-byte name length, which becomes at least 0x7F00, that is
  // 32512.
  name_too_long[directory_offset + 29] = 0x7F;  // name length runs past the directory
  expect_reader_error(name_too_long, "name beyond the directory");

  std::string local_damaged = good;
  local_damaged[1] = 'X';
  expect_reader_error(local_damaged, "damaged local header");

  std::string data_outside = good;
  // Byte 23 is the highest byte of the compressed size, so the entry claims at least 0x7F000000
  // bytes.
  data_outside[directory_offset + 23] = 0x7F;  // compressed size reaching past the directory
  expect_reader_error(data_outside, "data beyond the directory");

  std::string corrupt_data = good;
  // 30 is the fixed local header and 9 the length of data.json, so these two bytes are the first
  // ones of its deflate data.
  corrupt_data[30 + 9] = static_cast<char>(0xFF);  // inside the deflate stream of data.json
  corrupt_data[30 + 10] = static_cast<char>(0xFF);
  expect_reader_error(corrupt_data, "invalid deflate data");
}

}  // namespace
}  // namespace tz::backup
