/*
 * Tests of write_backup_archive and of the restore limits it checks before writing. Each test
 * builds a BackupData from record helpers, derives a matching manifest, and writes into a fresh
 * set of temporary folders. It then either reads the archive back, or checks that a failure left
 * the earlier target untouched with no other file beside it. Sparse files and a file-size resource
 * limit make oversized images and full-disk writes cheap to reproduce. failure_of turns each run
 * into its CommandError text, or into a marker when nothing was thrown.
 */
#include "backup/backup_archive_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <random>

#include "backup/backup_documents.h"
#include "backup/backup_media_entries.h"
#include "backup/backup_size_limits.h"
#include "backup/export_fixture.h"
#include "common/command_error.h"
#include "common/json.h"

namespace tz::backup {
namespace {

namespace fs = std::filesystem;
using namespace test_archive;
using tz::testing::read_file;
using tz::testing::TempDir;
using tz::testing::write_file;

// Members are initialised in declaration order, so dir exists before the paths built from it. The
// struct creates none of the subfolders itself.
struct Folders {
  TempDir dir;
  fs::path media = dir / "media";
  fs::path covers = dir / "deck-covers";
  fs::path target = dir / "out" / "backup.tavori";
};

// Only the deck and media counts are filled. The media count comes from count_media_files, which
// counts distinct files, not records.
BackupManifestFile manifest_for(const BackupData& data) {
  return {std::string(kBackupFormat),
          kBackupVersion,
          std::string(kAppVersion),
          "2026-12-14T10:00:00.000Z",
          std::string(kScopeAll),
          true,
          BackupCounts{0, data.decks.size(), 0, 0, 0, count_media_files(data)}};
}

// The record id is built from the path, so several images in one test keep distinct ids.
BackupCardMedia card_image(std::string path) { return {"cm-" + path, "c-1", "front", path, "image/png", "x.png", 0}; }
BackupNoteMedia note_image(std::string path) { return {"nm-" + path, "n-1", "role", path, "image/png", "x.png", 0}; }
BackupDeck covered_deck(std::string path) {
  return {"d-" + path, "Deck", "", "2026-01-01T00:00:00.000Z", std::nullopt, 0, path, "image/png", "x.png"};
}

// The fixed seed gives the same bytes on every run. Random bytes keep their size whether or not
// the writer compresses them, so the image really meets the cap.
std::string random_bytes_for_test(std::size_t size) {
  std::mt19937 engine(42);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(engine() & 0xFF);
  return bytes;
}

// A run that throws nothing returns a marker that no expected message equals, so the comparison
// fails visibly.
std::string failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const CommandError& error) {
    return error.what();
  }
  return "<no failure>";
}

TEST(ArchiveWriterPaths, StoredPathsCleanIntoEntryNamesAndFiles) {
  struct Case {
    std::string stored;
    std::string folder;
    std::string entry_name;  // empty: fails with `message` + stored path
    std::string relative;
    std::string message;
  };
  // Unlike the reader's media_entry_name, empty segments and leading or trailing separators are
  // dropped here rather than refused, so /media//a.png/ cleans to media/a.png. Only a first
  // segment equal to the folder's exact name is stripped; any other stays below the folder. A path
  // with nothing left after stripping is invalid, and . or .. segments are unsafe.
  const Case cases[] = {
      {"media/a.png", "media", "media/a.png", "a.png", ""},
      {"a.png", "media", "media/a.png", "a.png", ""},
      {"media\\sub\\a.png", "media", "media/sub/a.png", "sub/a.png", ""},
      {"/media//a.png/", "media", "media/a.png", "a.png", ""},
      {"Media/a.png", "media", "media/Media/a.png", "Media/a.png", ""},
      {"media/media/a.png", "media", "media/media/a.png", "media/a.png", ""},
      {"deck-covers/x.png", "media", "media/deck-covers/x.png", "deck-covers/x.png", ""},
      {"deck-covers/c.webp", "deck-covers", "deck-covers/c.webp", "c.webp", ""},
      {"media/c.webp", "deck-covers", "deck-covers/media/c.webp", "media/c.webp", ""},
      {"media/ä b:c.png", "media", "media/ä b:c.png", "ä b:c.png", ""},
      {"media", "media", "", "", "Ungueltiger Medienpfad im Backup: "},
      {"///", "media", "", "", "Ungueltiger Medienpfad im Backup: "},
      {"\\media\\", "media", "", "", "Ungueltiger Medienpfad im Backup: "},
      {"", "deck-covers", "", "", "Ungueltiger Medienpfad im Backup: "},
      {"media/../x.png", "media", "", "", "Unsicherer Medienpfad im Backup: "},
      {"./x.png", "media", "", "", "Unsicherer Medienpfad im Backup: "},
      {"media\\..\\x.png", "media", "", "", "Unsicherer Medienpfad im Backup: "},
      {"..", "media", "", "", "Unsicherer Medienpfad im Backup: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored + " in " + c.folder);
    if (c.entry_name.empty()) {
      // The case holds only the message prefix; the failure appends the stored path to it.
      EXPECT_EQ(failure_of([&] { clean_media_path(c.stored, c.folder); }), c.message + c.stored);
      continue;
    }
    CleanedMediaPath cleaned = clean_media_path(c.stored, c.folder);
    EXPECT_EQ(cleaned.entry_name, c.entry_name);
    EXPECT_EQ(cleaned.relative_path, fs::path(c.relative));
  }
}

TEST(ArchiveWriter, EachDistinctEntryIsReadFromItsFolderOnceInRecordOrder) {
  Folders folders;
  write_file(folders.media / "a.png", "media a");
  write_file(folders.media / "x.png", "media x");
  write_file(folders.media / "sub" / "s.png", "media sub s");
  write_file(folders.media / "Media" / "m.png", "media Media m");
  write_file(folders.covers / "x.png", "cover x");
  BackupData data;
  // Eight records name five distinct files. The note paths media/a.png and x.png clean to entries
  // a card already named, and both decks resolve to deck-covers/x.png.
  data.card_media = {card_image("media/x.png"), card_image("a.png"), card_image("media\\sub\\s.png")};
  data.note_media = {note_image("media/a.png"), note_image("Media/m.png"), note_image("x.png")};
  data.decks = {covered_deck("x.png"), covered_deck("deck-covers/x.png")};
  const BackupManifestFile manifest = manifest_for(data);
  EXPECT_EQ(manifest.counts.media_count, 5u);

  // The out folder does not exist yet; the writer creates it.
  write_backup_archive(folders.target, folders.media, folders.covers, manifest, data);

  ArchiveContents contents = read_archive(folders.target);
  // Entries follow record order, card media then note media then deck covers, and each is written
  // where it first appears. x.png in media and x.png in deck-covers stay separate entries with
  // their own contents.
  EXPECT_EQ(contents.names, (std::vector<std::string>{"manifest.json", "data.json", "media/x.png", "media/a.png",
                                                      "media/sub/s.png", "media/Media/m.png", "deck-covers/x.png"}));
  EXPECT_EQ(contents.bytes["media/x.png"], "media x");
  EXPECT_EQ(contents.bytes["media/a.png"], "media a");
  EXPECT_EQ(contents.bytes["media/sub/s.png"], "media sub s");
  EXPECT_EQ(contents.bytes["media/Media/m.png"], "media Media m");
  EXPECT_EQ(contents.bytes["deck-covers/x.png"], "cover x");
  // The stored paths stay as they were.
  EXPECT_EQ(Json::parse(contents.bytes["data.json"]).at("cardMedia").at(2).at("relativePath"), "media\\sub\\s.png");
}

TEST(ArchiveWriter, LimitsOfTheReaderAreCheckedAtTheirBoundaries) {
  constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
  struct Case {
    ArchiveSizes sizes;
    std::optional<std::string> message;
  };
  // ArchiveSizes holds the entry count, the total bytes, the manifest size and the data size. The
  // first case sits at every limit and passes; each later case exceeds exactly one limit by one.
  const Case cases[] = {
      {{100'000, 8 * kGiB, 1024 * 1024, 4 * kGiB - 2}, std::nullopt},
      {{100'001, 10, 1, 1},
       "Backup waere nicht wiederherstellbar: zu viele Dateieintraege: 100001 (hoechstens 100000)."},
      {{2, 8 * kGiB + 1, 1, 1},
       "Backup waere nicht wiederherstellbar: Gesamtgroesse 8589934593 Bytes (hoechstens 8589934592)."},
      {{2, 10, 1024 * 1024 + 1, 1},
       "Backup waere nicht wiederherstellbar: manifest.json ist 1048577 Bytes gross (hoechstens 1048576)."},
      {{2, 10, 1, 4 * kGiB - 1},
       "Backup waere nicht wiederherstellbar: data.json ist 4294967295 Bytes gross (hoechstens 4294967294)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sizes.entry_count);
    EXPECT_EQ(restore_limit_violation(c.sizes), c.message);
  }
  // The sum clamps at the largest value instead of wrapping round to 3, so an overflowing total
  // still reads as too large.
  EXPECT_EQ(add_saturating(UINT64_MAX - 1, 5), UINT64_MAX);
}

// Sparse files declare their size without using the space, so the checks can be seen before any byte is read.
TEST(ArchiveWriter, OversizedImagesFailBeforeAnythingIsWritten) {
  struct Case {
    std::uint64_t size;
    std::string message;
  };
  // An 8 GiB image reaches the total limit once the documents are added. An image of 0xFFFFFFFF
  // bytes stays under the total but is refused by the per-entry check.
  const Case cases[] = {
      {8ull * 1024 * 1024 * 1024,
       "Backup waere nicht wiederherstellbar: Gesamtgroesse {total} Bytes (hoechstens 8589934592)."},
      {0xFFFFFFFFull,
       "Backup-Datei konnte nicht geschrieben werden: Dateieintrag media/big.png erreicht 4 GiB und ist zu gross fuer "
       "das Archiv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Folders folders;
    fs::create_directories(folders.media);
    write_file(folders.media / "big.png", "");
    // resize_file makes a sparse file, so the size is declared without writing gigabytes.
    fs::resize_file(folders.media / "big.png", c.size);
    // An existing target lets the test show that a failure leaves it as it was.
    write_file(folders.target, "previous");
    BackupData data;
    data.card_media = {card_image("big.png")};
    const auto manifest = manifest_for(data);

    std::string message =
        failure_of([&] { write_backup_archive(folders.target, folders.media, folders.covers, manifest, data); });

    std::string expected = c.message;
    if (auto at = expected.find("{total}"); at != std::string::npos) {
      // The documents count towards the total too.
      const std::uint64_t total = c.size + serialize_manifest(manifest).size() + serialize_data(data).size();
      // 7 is the length of the placeholder {total}.
      expected.replace(at, 7, std::to_string(total));
    }
    EXPECT_EQ(message, expected);
    EXPECT_EQ(read_file(folders.target), "previous");
    // Only the target remains in its folder, so no partly written file is left beside it.
    EXPECT_EQ(folder_listing(folders.target.parent_path()), std::vector<std::string>{"backup.tavori"});
  }
}

// Records whether anything asked for the records.
class UntouchedSource : public BackupDataSource {
 public:
  // Records the call without visiting any record.
  void each_record(std::size_t, BackupRecordVisitor&) override { walked = true; }
  bool walked = false;
};

// The document's size is measured first, so a data.json that no entry could hold is refused before
// a single record is serialised, and the target keeps what it had.
TEST(ArchiveWriter, ADataDocumentBeyondTheEntryLimitFailsBeforeAnythingIsWritten) {
  struct Case {
    std::uint64_t data_size;
    std::optional<std::string> message;
  };
  // kMaxDataSize + 1 stays under the total and hits the data.json limit. UINT64_MAX exceeds both,
  // and the total message wins, with the total saturated at the largest 64-bit value rather than
  // wrapped.
  const Case cases[] = {
      {kMaxDataSize + 1,
       "Backup waere nicht wiederherstellbar: data.json ist 4294967295 Bytes gross (hoechstens 4294967294)."},
      {UINT64_MAX,
       "Backup waere nicht wiederherstellbar: Gesamtgroesse 18446744073709551615 Bytes (hoechstens 8589934592)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data_size);
    Folders folders;
    write_file(folders.target, "previous");
    UntouchedSource source;
    const auto manifest = manifest_for({});
    EXPECT_EQ(failure_of([&] {
                // This overload takes the measured size of the data document and a source for its
                // records, so the limits are checked from the size alone.
                write_backup_archive(folders.target, folders.media, folders.covers, manifest, {}, c.data_size, source);
              }),
              c.message.value_or(""));
    // The source was never asked for a record.
    EXPECT_FALSE(source.walked);
    EXPECT_EQ(read_file(folders.target), "previous");
    EXPECT_EQ(folder_listing(folders.target.parent_path()), std::vector<std::string>{"backup.tavori"});
  }
}

// Caps the size of files this process writes, so writing and flushing fail as on a full disk.
class FileSizeCap {
 public:
  // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring it first
  // makes the write fail with EFBIG instead. Only the soft limit is lowered.
  explicit FileSizeCap(rlim_t bytes) {
    previous_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit capped = previous_;
    capped.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &capped);
  }
  // The limit is restored before the signal, so no write in between can meet the cap while SIGXFSZ
  // is back at its default.
  ~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_signal_);
  }

 private:
  rlimit previous_{};
  void (*previous_signal_)(int) = nullptr;
};

TEST(ArchiveWriter, WriteAndFlushFailuresFailTheExportAndKeepTheTarget) {
  struct Case {
    rlim_t cap;
    std::size_t image_size;
    std::string message;
  };
  // EFBIG's text is what the writer's messages carry when the cap is met.
  const std::string too_large = std::generic_category().message(EFBIG);
  const Case cases[] = {
      // The image passes the buffer, so its own write fails.
      {512 * 1024, 4 * 1024 * 1024, "Backup-Datei konnte nicht geschrieben werden: " + too_large},
      // Everything fits the buffer; only the final flush meets the cap.
      {64, 100, "Backup konnte nicht abgeschlossen werden: " + too_large},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Folders folders;
    write_file(folders.media / "a.png", random_bytes_for_test(c.image_size));
    write_file(folders.target, "previous");
    BackupData data;
    data.card_media = {card_image("a.png")};
    const auto manifest = manifest_for(data);

    std::string message;
    {
      // The cap lives only inside this block, so the checks below read and list files without it.
      FileSizeCap cap(c.cap);
      message =
          failure_of([&] { write_backup_archive(folders.target, folders.media, folders.covers, manifest, data); });
    }
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(read_file(folders.target), "previous");
    EXPECT_EQ(folder_listing(folders.target.parent_path()), std::vector<std::string>{"backup.tavori"});
  }
}

TEST(ArchiveWriter, TargetFolderProblemsFailWithTheirMessages) {
  Folders folders;
  // A regular file in the target's path makes creating the folders fail with ENOTDIR's text.
  write_file(folders.dir / "file", "not a folder");
  const auto manifest = manifest_for({});
  EXPECT_EQ(failure_of([&] {
              write_backup_archive(folders.dir / "file" / "sub" / "b.tavori", folders.media, folders.covers, manifest,
                                   {});
            }),
            "Backup-Zielordner konnte nicht erstellt werden: " + std::generic_category().message(ENOTDIR));

  // A folder already standing at the target path makes file creation fail with EISDIR's text.
  fs::create_directories(folders.dir / "taken.tavori");
  EXPECT_EQ(failure_of([&] {
              write_backup_archive(folders.dir / "taken.tavori", folders.media, folders.covers, manifest, {});
            }),
            "Backup-Datei konnte nicht erstellt werden: " + std::generic_category().message(EISDIR));

  // A target in folders that do not exist yet gets them.
  const auto nested = folders.dir / "a" / "b" / "c.tavori";
  write_backup_archive(nested, folders.media, folders.covers, manifest, {});
  // Empty data still writes both documents and no media entries.
  EXPECT_EQ(read_archive(nested).names, (std::vector<std::string>{"manifest.json", "data.json"}));
}

}  // namespace
}  // namespace tz::backup
