/*
 * Tests of read_backup_archive and its media path helpers, each building a ZIP in memory with
 * RawZipBuilder from a minimal valid pair of documents and then adding the entries under test.
 * read_error turns a run into the text of its CommandError, or an empty string on success, so most
 * cases compare one string. The tests pin the order in which the reader checks entry names, the
 * entry count, the declared sizes and the two documents, and the exact message each failure
 * carries. The last test shows how a stored image path becomes an entry name below its folder.
 */
#include "backup/archive_reader.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "backup/raw_zip_builder.h"
#include "common/command_error.h"
#include "support/temp_dir.h"

namespace tz::backup {
namespace {

using tz::testing::RawZipBuilder;
using tz::testing::RawZipEntry;

// All counts are zero, matching the empty arrays in kData.
constexpr const char* kManifest = R"({
  "format": "tavori-learn-backup",
  "version": 2,
  "appVersion": "0.1.0",
  "exportedAt": "2026-12-14T14:53:23.123Z",
  "scope": "all",
  "includesLearningProgress": true,
  "counts": {"subjectAreaCount": 0, "deckCount": 0, "noteCount": 0, "cardCount": 0, "reviewCount": 0, "mediaCount": 0}
})";
// Each array the reader asks for is present; a later case drops notes and the decode fails.
constexpr const char* kData =
    R"({"subjectAreas": [], "decks": [], "notes": [], "cards": [], "reviews": [], "cardMedia": [], "noteMedia": []})";

// Returned by value, so each case chains its additions onto a fresh archive that holds
// manifest.json and then data.json.
RawZipBuilder documents() {
  RawZipBuilder zip;
  zip.add("manifest.json", kManifest).add("data.json", kData);
  return zip;
}

// The message read_backup_archive fails with, or "" when it succeeds.
std::string read_error(const RawZipBuilder& zip) {
  std::string bytes = zip.build();
  try {
    read_backup_archive(zip::MemoryArchiveInput(bytes));
    return "";
  } catch (const CommandError& error) {
    return error.what();
  }
}

// Within one entry the order of checks is: safety first, then the allowed names, then duplicates.
TEST(BackupReadTest, EntryNamesAreCheckedForSafetyThenAllowanceThenDuplicates) {
  struct Case {
    RawZipEntry entry;
    std::string message;
  };
  // Each case adds one entry after the two documents. Names that are empty, start or end at a
  // separator, hold a backslash, a dot or empty segment, a drive-like colon or a control character
  // are unsafe. Only manifest.json, data.json and names below media/ or deck-covers/ are allowed,
  // and they are compared case-sensitively. A second data.json is a duplicate.
  const Case cases[] = {
      {{"media/"}, "Unsicherer Dateipfad im Backup: media/"},
      {{"/data.json"}, "Unsicherer Dateipfad im Backup: /data.json"},
      {{"\\media"}, "Unsicherer Dateipfad im Backup: \\media"},
      {{"media\\a.png"}, "Unsicherer Dateipfad im Backup: media\\a.png"},
      {{"media/../x.png"}, "Unsicherer Dateipfad im Backup: media/../x.png"},
      {{"media/./x.png"}, "Unsicherer Dateipfad im Backup: media/./x.png"},
      {{"media//a.png"}, "Unsicherer Dateipfad im Backup: media//a.png"},
      {{"C:x"}, "Unsicherer Dateipfad im Backup: C:x"},
      {{"media/a\tb.png"}, "Unsicherer Dateipfad im Backup: media/a\tb.png"},
      {{"media/a\x7F.png"}, "Unsicherer Dateipfad im Backup: media/a\x7F.png"},
      {{"media/\xC2\x85.png", "", 8, 0x0800}, "Unsicherer Dateipfad im Backup: media/\xC2\x85.png"},
      {{""}, "Unsicherer Dateipfad im Backup: "},
      {{"notes.txt"}, "Unbekannter Dateieintrag im Backup: notes.txt"},
      {{"Media/a.png"}, "Unbekannter Dateieintrag im Backup: Media/a.png"},
      {{"media"}, "Unbekannter Dateieintrag im Backup: media"},
      {{"mediax/a.png"}, "Unbekannter Dateieintrag im Backup: mediax/a.png"},
      // CP437 byte 0x85 is "à", not the control U+0085.
      {{"media/\x85.png"}, ""},
      {{"media/a/b/c.png"}, ""},
      {{"deck-covers/c.webp"}, ""},
      {{"media/manifest.json"}, ""},
      {{"data.json"}, "Doppelter Dateieintrag im Backup: data.json"},
  };
  // The third and fourth fields of RawZipEntry are the compression method and the general-purpose
  // flags. Flag 0x0800 marks the name as UTF-8, so the flagged two-byte name holds a control
  // character and is refused, while the unflagged single byte passes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.name);
    // documents() is called again for each case, so entries from earlier cases never pile up.
    EXPECT_EQ(read_error(documents().add(c.entry)), c.message);
  }

  // The first failing entry decides, whatever follows.
  EXPECT_EQ(read_error(documents().add("notes.txt", "").add("notes.txt", "")),
            "Unbekannter Dateieintrag im Backup: notes.txt");
  // The unknown name is reported, not the unsafe one after it. Entries are judged one after
  // another, and the order of checks ranks failures only within a single entry.
  EXPECT_EQ(read_error(documents().add("notes.txt", "").add("media/", "")),
            "Unbekannter Dateieintrag im Backup: notes.txt");
  // Duplicates are caught among media entries too, not only among the documents.
  EXPECT_EQ(read_error(documents().add("media/a.png", "").add("media/a.png", "")),
            "Doppelter Dateieintrag im Backup: media/a.png");
  // Names that differ only in letter case are distinct, so no duplicate is reported.
  EXPECT_EQ(read_error(documents().add("media/a.png", "").add("media/A.png", "")), "");
}

TEST(BackupReadTest, ReturnsEveryEntryNameAsDecoded) {
  // The unflagged byte 0x81 is decoded by the reader, so entry_names holds a two-byte UTF-8 form
  // rather than the raw byte.
  std::string bytes = documents().add("media/a.png", "A").add("media/\x81.png", "U").build();
  LoadedBackup loaded = read_backup_archive(zip::MemoryArchiveInput(bytes));
  EXPECT_EQ(loaded.entry_names,
            (std::unordered_set<std::string>{"manifest.json", "data.json", "media/a.png", "media/\xC3\xBC.png"}));
  // The manifest is parsed as well, and its export timestamp comes back exactly as stored.
  EXPECT_EQ(loaded.manifest.exported_at, "2026-12-14T14:53:23.123Z");
}

TEST(BackupReadTest, EntryCountLimitIsOneHundredThousand) {
  RawZipBuilder at_limit = documents();
  // documents() already holds two entries, so 99,998 empty stored entries (method 0) make exactly
  // 100,000, which still reads.
  for (int i = 0; i < 99'998; ++i) at_limit.add(RawZipEntry{"media/" + std::to_string(i), "", 0});
  std::string bytes = at_limit.build();
  EXPECT_EQ(read_backup_archive(zip::MemoryArchiveInput(bytes)).entry_names.size(), 100'000u);

  // The 100,001st entry, added to the same builder, trips the count limit.
  at_limit.add(RawZipEntry{"media/one-more", "", 0});
  EXPECT_EQ(read_error(at_limit), "Backup enthaelt zu viele Dateieintraege.");
}

TEST(BackupReadTest, DeclaredSizesMaySumToExactlyEightGibibytes) {
  const std::uint64_t documents_size = std::string(kManifest).size() + std::string(kData).size();
  // Each media entry holds one byte but declares a far larger size; the first case passes, so the
  // total is judged by the declarations.
  auto with_declared = [&](std::uint64_t first, std::uint64_t second) {
    RawZipEntry a{"media/a.png", "a"}, b{"media/b.png", "b"};
    a.declared_size = first;
    b.declared_size = second;
    return documents().add(a).add(b);
  };
  // rest is what the two media entries may declare between them. Splitting it as rest / 2 and rest
  // - rest / 2 makes the sum exactly kMaxTotalUncompressedSize even when rest is odd, and the next
  // case goes one byte beyond.
  const std::uint64_t rest = kMaxTotalUncompressedSize - documents_size;
  EXPECT_EQ(read_error(with_declared(rest / 2, rest - rest / 2)), "");
  EXPECT_EQ(read_error(with_declared(rest / 2, rest - rest / 2 + 1)), "Backup ist zu gross.");
  // A declaration of the largest 64-bit value fails with the invalid-size message, not the
  // too-large one.
  EXPECT_EQ(read_error(with_declared(std::numeric_limits<std::uint64_t>::max(), 0)), "Backup-Groesse ist ungueltig.");
}

TEST(BackupReadTest, DocumentSizeLimitsApplyToTheDeclaredSizes) {
  // Exactly 1 MiB of manifest is read and decoded.
  std::string padded = kManifest;
  // The padding is trailing JSON whitespace, so it changes the size but not the decoded manifest.
  padded.append(kMaxManifestSize - padded.size(), ' ');
  RawZipBuilder at_limit;
  at_limit.add("manifest.json", padded).add("data.json", kData);
  EXPECT_EQ(read_error(at_limit), "");

  RawZipBuilder over;
  // One byte more fails on the manifest's own limit.
  over.add("manifest.json", padded + " ").add("data.json", kData);
  EXPECT_EQ(read_error(over), "Backup-Eintrag ist zu gross: manifest.json");

  // data.json only declares its size: at the limit the reader goes on to read it.
  auto declared_data = [](std::uint64_t size) {
    // The entry holds kData but declares another size, so the size check and the later read can
    // disagree.
    RawZipEntry data{"data.json", kData};
    data.declared_size = size;
    RawZipBuilder zip;
    zip.add("manifest.json", kManifest).add(data);
    return zip;
  };
  struct Case {
    std::uint64_t declared;
    std::string message;
  };
  const Case cases[] = {
      // The largest size an entry declares without the large-file option passes; one more (declared
      // through a ZIP64 field, as other writers do) is refused.
      {4'294'967'294,
       "Backup-Eintrag konnte nicht gelesen werden (data.json): entry data.json is smaller than its declared size"},
      {4'294'967'295, "Backup-Eintrag ist zu gross: data.json"},
      {4'294'967'296, "Backup-Eintrag ist zu gross: data.json"},
      {10, "Backup-Eintrag konnte nicht gelesen werden (data.json): entry data.json is larger than its declared size"},
  };
  // At 4,294,967,294 the size check passes and the read then finds fewer bytes than declared. A
  // declared 10 is below the real length of kData, so that read fails as larger than declared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declared);
    EXPECT_EQ(read_error(declared_data(c.declared)), c.message);
  }
}

// Nothing on the way from the archive to the records stops at an older, smaller limit.
TEST(BackupReadTest, DataDocumentAboveTwoHundredFiftySixMebibytesIsReadAndDecoded) {
  std::string data = kData;
  // data.size() - 1 is the position of the closing brace, so the 300 MiB of spaces go inside the
  // object and the JSON stays valid. Method 0 stores the entry uncompressed.
  data.insert(data.size() - 1, std::string(300u * 1024 * 1024, ' '));
  RawZipBuilder zip;
  zip.add("manifest.json", kManifest).add(RawZipEntry{"data.json", std::move(data), 0});
  EXPECT_EQ(read_error(zip), "");
}

TEST(BackupReadTest, EncryptedAndBzip2EntriesFailWhenOpenedWhateverTheirName) {
  // Method 8 with flag 0x0001 is an encrypted deflated entry. notes.txt would otherwise be refused
  // as unknown, so the encryption is found before the name is judged; method 12 fails the same way
  // under an allowed name.
  EXPECT_EQ(read_error(documents().add(RawZipEntry{"notes.txt", "x", 8, 0x0001})),
            "Backup-Eintrag konnte nicht gelesen werden: entry notes.txt is encrypted");
  EXPECT_EQ(read_error(documents().add(RawZipEntry{"media/a.png", "BZh91AY", 12})),
            "Backup-Eintrag konnte nicht gelesen werden: entry media/a.png uses unsupported compression method 12");
}

TEST(BackupReadTest, DocumentsAreBothReadBeforeEitherIsDecoded) {
  // The manifest is not JSON, yet the missing data.json is reported: both documents are found
  // before either is parsed.
  EXPECT_EQ(read_error(RawZipBuilder().add("manifest.json", "not json")), "Backup-Datei enthaelt data.json nicht.");
  // With neither document present, manifest.json is the one named.
  EXPECT_EQ(read_error(RawZipBuilder()), "Backup-Datei enthaelt manifest.json nicht.");
  // The byte-order mark is refused, not skipped, and the documents may stand in either order in
  // the archive.
  EXPECT_EQ(
      read_error(RawZipBuilder().add("data.json", kData).add("manifest.json", std::string("\xEF\xBB\xBF") + kManifest)),
      "Backup-Manifest ist ungueltig: unexpected byte-order mark at line 1, column 1");
  // Column 13 of {"decks": []} is its closing brace, where the decoder finds that notes is
  // missing.
  EXPECT_EQ(read_error(RawZipBuilder().add("manifest.json", kManifest).add("data.json", "{\"decks\": []}")),
            "Backup-Daten sind ungueltig: missing field `notes` at line 1, column 13");
}

// The path overload opens the file itself. Open failures carry the system's errno text, and a
// readable file that is not a ZIP carries the reader's own text.
TEST(BackupReadTest, FilesThatAreNotArchivesFailWithTheSystemOrReaderText) {
  tz::testing::TempDir dir;
  tz::testing::write_file(dir / "plain.tavori", "this is not a ZIP archive");
  auto message = [](const std::filesystem::path& path) {
    try {
      read_backup_archive(path.string());
      return std::string();
    } catch (const CommandError& error) {
      return std::string(error.what());
    }
  };
  EXPECT_EQ(message(dir / "plain.tavori"),
            "Ungueltiges TAVORI-Backup: not a ZIP archive: end of central directory not found");
  EXPECT_EQ(message(dir / "missing.tavori"), "Backup-Datei konnte nicht geoeffnet werden: No such file or directory");
  // A directory given as the path is refused at opening, with EISDIR's text.
  EXPECT_EQ(message(dir.path()), "Backup-Datei konnte nicht geoeffnet werden: Is a directory");
  // The same minimal pair written to disk reads without error through the path overload.
  documents().write(dir / "good.tavori");
  EXPECT_EQ(message(dir / "good.tavori"), "");
}

TEST(BackupReadTest, StoredImagePathsBecomeEntryNamesBelowTheirFolder) {
  struct Case {
    std::string stored;
    std::string_view folder;
    std::string result;  // the entry name, or the message
  };
  // Backslashes become slashes, and a leading media/ in the folder's exact case is dropped before
  // the folder is put in front. Any other first segment, including another case or the other
  // folder, stays inside the name. A path that names only the folder is invalid. An empty path,
  // one at a root or ending in a separator, or one holding dot segments, a drive-like colon or a
  // control character is unsafe.
  const Case cases[] = {
      {"media/0f1c.png", "media", "media/0f1c.png"},
      {"0f1c.png", "media", "media/0f1c.png"},
      {"media\\sub\\0f1c.png", "media", "media/sub/0f1c.png"},
      {"Media/0f1c.png", "media", "media/Media/0f1c.png"},
      {"media/media/a.png", "media", "media/media/a.png"},
      {"deck-covers/c.webp", "deck-covers", "deck-covers/c.webp"},
      {"media/c.webp", "deck-covers", "deck-covers/media/c.webp"},
      {"media", "media", "Ungueltiger Medienpfad im Backup: media"},
      {"media\\", "media", "Unsicherer Medienpfad im Backup: media\\"},
      {"", "media", "Unsicherer Medienpfad im Backup: "},
      {"media/", "media", "Unsicherer Medienpfad im Backup: media/"},
      {"/a.png", "media", "Unsicherer Medienpfad im Backup: /a.png"},
      {"\\a.png", "media", "Unsicherer Medienpfad im Backup: \\a.png"},
      {"media\\..\\x.png", "media", "Unsicherer Medienpfad im Backup: media\\..\\x.png"},
      {"./x.png", "media", "Unsicherer Medienpfad im Backup: ./x.png"},
      {"C:x.png", "media", "Unsicherer Medienpfad im Backup: C:x.png"},
      {"a\x1F.png", "media", "Unsicherer Medienpfad im Backup: a\x1F.png"},
      {"a\xC2\x9F.png", "media", "Unsicherer Medienpfad im Backup: a\xC2\x9F.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // A case either returns its entry name or throws, and either outcome is compared with result.
    try {
      EXPECT_EQ(media_entry_name(c.stored, c.folder), c.result);
    } catch (const CommandError& error) {
      EXPECT_EQ(error.what(), c.result);
    }
  }
  // normalize_media_path gives the path below the folder, with the folder dropped and the
  // separators unified.
  EXPECT_EQ(normalize_media_path("media\\a/b.png", "media"), std::filesystem::path("a/b.png"));
}

}  // namespace
}  // namespace tz::backup
