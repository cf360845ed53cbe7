/*
 * Drives the restore command end to end against two filled installations: a live one, and a source
 * one whose rows and images carry the "src-" prefix. Each test exports an archive from the source
 * and restores it through the registered command or restore_error. It then compares captured
 * worlds (tables, image tree, cover tree) from before and after. The cases are a full restore with
 * its safety backup, a round trip through export, a data.json that is reordered or changed between
 * check and write, a deck merged into the live collection, the order of argument decoding, and how
 * the safety backup is named.
 */
#include <gtest/gtest.h>

#include <string>

#include "backup/archive_reader.h"
#include "backup/raw_zip_builder.h"
#include "backup/restore.h"
#include "backup/restore_fixture.h"
#include "commands/dispatch_command.h"
#include "zip/zip_reader.h"

namespace tz::backup::restore_test {
namespace {

constexpr std::string_view kRestore = "restore_tavori_learn_backup";
constexpr const char* kBackupTables[] = {"subject_areas", "decks",      "card_notes", "cards",
                                         "reviews",       "card_media", "note_media"};

// Builds the command's JSON arguments from the installation's request for `source` and runs the
// handler registered under kRestore, as a caller of the command would; the handler's JSON answer
// is returned unchanged.
Json restore_command(const Installation& installation, const fs::path& source) {
  RestoreRequest request = installation.request(source);
  Json args = {{"sourcePath", request.source_path},
               {"databasePath", request.database_path},
               {"cardMediaPath", request.card_media_path},
               {"deckCoverPath", request.deck_cover_path},
               {"safetyExportedAt", request.safety_exported_at}};
  return tz::find_command(kRestore)->handler(tz::ArgumentReader(kRestore, args));
}

// Returns the whole text of one entry. A failed open is reported as a test failure, and the result
// of `find` is dereferenced directly, so callers pass only names the archive holds.
std::string entry_text(const fs::path& archive_path, std::string_view name) {
  std::error_code error;
  zip::ArchiveFile file(archive_path.string(), error);
  EXPECT_FALSE(error) << error.message();
  zip::ZipReader reader(file);
  return reader.open(*reader.find(name)).read_all();
}

// Rows of a table whose first column (the id) does not start with the prefix.
std::vector<std::string> rows_without(const std::vector<std::string>& rows, const std::string& id_prefix) {
  std::vector<std::string> kept;
  for (const std::string& row : rows) {
    // rfind starting at position 0 matches only at the row's beginning, so this is a starts-with
    // test on T' followed by the prefix; with prefix "src-", a row beginning T'src-d-anat is
    // dropped.
    if (row.rfind("T'" + id_prefix, 0) != 0) kept.push_back(row);
  }
  return kept;
}

// Each test gets its own temp folder, a temp-files folder scoped to it, and two installations
// whose contents differ in that the source's ids and file names carry the "src-" prefix.
struct RestoreEnvironment {
  tz::testing::TempDir dir;
  fs::path temp = dir / "tmp";
  ScopedTempFolder temp_folder{temp};
  Installation live{dir / "live"};
  Installation source{dir / "source"};
  RestoreEnvironment() {
    fill_collection(live);
    fill_collection(source, "src-");
  }
};

TEST(RestoreCommandTest, AllDecksReplaceTheCollectionAndItsImagesButNotTheSettings) {
  RestoreEnvironment e;
  // Both worlds are captured before anything is exported or restored, so they are the baselines
  // for the live and the backed-up state.
  World before = capture(e.live);
  World backed_up = capture(e.source);
  fs::path archive = e.source.export_all(e.dir / "all.tavori");

  Json answer = restore_command(e.live, archive);
  // A full restore reports the source collection's counts and the path of the safety backup
  // written beside the live database; the path is JSON-encoded so the comparison holds for any
  // characters in it.
  EXPECT_EQ(answer.dump(),
            R"({"deckCount":3,"noteCount":2,"cardCount":3,"reviewCount":2,"mediaCount":5,"safetyBackupPath":)" +
                Json(e.live.safety_backup().string()).dump() + "}");

  World after = capture(e.live);
  // Every backed-up table now equals the source, while app_settings is compared with the live
  // state from before, so a full restore keeps the settings.
  for (const char* table : kBackupTables) EXPECT_EQ(after.tables[table], backed_up.tables[table]) << table;
  EXPECT_EQ(after.tables["app_settings"], before.tables["app_settings"]);
  // The indexes built again after the rows are the same indexes, and they hold every row.
  EXPECT_EQ(after.tables["sqlite_master"], before.tables["sqlite_master"]);
  {
    db::Connection connection(e.live.database.string(), SQLITE_OPEN_READONLY);
    db::Statement check = connection.prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.text("integrity_check"), "ok");
  }
  EXPECT_EQ(after.media, backed_up.media);
  EXPECT_EQ(after.covers, backed_up.covers);
  // No staging folder is left in the temp folder after a successful restore.
  EXPECT_TRUE(staging_roots(e.temp).empty());

  // The safety backup holds the collection as it was, and restoring it brings it back.
  fs::path safety = e.dir / "safety.tavori";
  // The restore below reads a copy, not the safety-backup path itself, and passes a stamp of its
  // own.
  fs::copy_file(e.live.safety_backup(), safety);
  EXPECT_EQ(restore_error(e.live.request(safety, "2026-12-15T00:00:00.000Z")), "");
  // Restoring the safety backup gives back every table and both image trees captured before the
  // first restore.
  EXPECT_EQ(capture(e.live), before);
}

TEST(RestoreCommandTest, ARestoredBackupExportsToTheSameDocuments) {
  RestoreEnvironment e;
  fs::path first = e.source.export_all(e.dir / "first.tavori");
  // The empty installation has its image folders removed, so the restore runs with neither folder
  // present.
  Installation empty(e.dir / "empty");
  fs::remove_all(empty.media);
  fs::remove_all(empty.covers);

  restore_command(empty, first);
  fs::path second = empty.export_all(e.dir / "second.tavori");

  // data.json and manifest.json are compared as text, and the entry names as ordered lists, so the
  // restore neither lost nor changed anything the export writes.
  EXPECT_EQ(entry_text(second, "data.json"), entry_text(first, "data.json"));
  EXPECT_EQ(entry_text(second, "manifest.json"), entry_text(first, "manifest.json"));
  EXPECT_EQ(read_backup_archive(second.string()).entry_names, read_backup_archive(first.string()).entry_names);
}

// The same archive with data.json replaced by `data`.
fs::path with_data(const fs::path& archive_path, const std::string& data, const fs::path& target) {
  std::error_code error;
  zip::ArchiveFile file(archive_path.string(), error);
  EXPECT_FALSE(error) << error.message();
  zip::ZipReader reader(file);
  tz::testing::RawZipBuilder zip;
  for (std::size_t i = 0; i < reader.entries().size(); ++i) {
    const std::string& name = reader.entries()[i].name;
    zip.add(name, name == "data.json" ? data : reader.open(i).read_all());
  }
  return zip.write(target);
}

// The rows are written in their tables' order whatever order data.json lists them in.
TEST(RestoreCommandTest, ListsInAnotherOrderRestoreTheSameRows) {
  RestoreEnvironment e;
  World backed_up = capture(e.source);
  fs::path archive = e.source.export_all(e.dir / "all.tavori");
  // The same seven lists are copied into a new object in another key order; dump(1) writes it
  // indented by one space.
  Json data = Json::parse(entry_text(archive, "data.json"));
  Json reordered = Json::object();
  for (const char* key : {"noteMedia", "reviews", "cardMedia", "cards", "decks", "notes", "subjectAreas"}) {
    reordered[key] = data[key];
  }
  fs::path shuffled = with_data(archive, reordered.dump(1), e.dir / "shuffled.tavori");

  EXPECT_EQ(restore_error(e.live.request(shuffled)), "");
  World after = capture(e.live);
  for (const char* table : kBackupTables) EXPECT_EQ(after.tables[table], backed_up.tables[table]) << table;
}

// The rows are read from the archive again after the checks; an archive that changed in between
// writes nothing.
TEST(RestoreCommandTest, AnArchiveWhoseDataChangedAfterTheChecksRestoresNothing) {
  RestoreEnvironment e;
  fs::path archive = e.source.export_all(e.dir / "all.tavori");
  std::string changed = entry_text(archive, "data.json");
  // The text `"rating": ` is 10 characters, so replacing 12 overwrites it plus the next two
  // characters with `"rating": 9,`, changing the first rating found in data.json.
  changed.replace(changed.find("\"rating\": "), 12, "\"rating\": 9,");
  fs::path other = with_data(archive, changed, e.dir / "other.tavori");
  World before = capture(e.live);

  RestoreHooks hooks;
  // Runs once the archive has been checked and staged and overwrites it with the changed copy, so
  // the rows read again differ from the checked ones.
  hooks.after_staging = [&] { fs::copy_file(other, archive, fs::copy_options::overwrite_existing); };
  EXPECT_EQ(restore_error(e.live.request(archive), hooks), "Backup-Datei hat sich seit der Pruefung geaendert.");
  World after = capture(e.live);
  // The failed restore wrote nothing to the live installation and removed its staging folder.
  EXPECT_EQ(after, before);
  EXPECT_TRUE(staging_roots(e.temp).empty());
}

TEST(RestoreCommandTest, ADeckBackupLeavesOtherDecksTheirImagesAndTheSettingsAlone) {
  RestoreEnvironment e;
  // An area whose name differs only in case is the live area the deck joins.
  e.source.exec("UPDATE subject_areas SET name = 'MEDIZIN' WHERE id = 'src-sa-med'");
  fs::path archive = e.source.export_deck(e.dir / "deck.tavori", "src-d-anat");
  // A live cover already uses the backup's cover name; the expected covers below hold the backup's
  // content under that name.
  tz::testing::write_file(e.live.covers / "src-anat.webp", "an older cover of the same name");
  World before = capture(e.live);

  // The answer counts only what the deck archive holds: one deck, one card, two images.
  Json answer = restore_command(e.live, archive);
  EXPECT_EQ(answer["deckCount"], 1);
  EXPECT_EQ(answer["cardCount"], 1);
  EXPECT_EQ(answer["mediaCount"], 2);
  // Restoring the same deck again replaces it instead of adding to it.
  restore_command(e.live, archive);

  World after = capture(e.live);
  // Removing the src- rows from each table leaves exactly the live rows from before, so other
  // decks and their rows are untouched.
  for (const char* table : kBackupTables) {
    EXPECT_EQ(rows_without(after.tables[table], "src-"), before.tables[table]) << table;
  }
  // subject_areas is unchanged, so the deck joined the existing area and added none.
  EXPECT_EQ(after.tables["subject_areas"], before.tables["subject_areas"]);
  EXPECT_EQ(after.tables["app_settings"], before.tables["app_settings"]);
  // Exactly one card more than before shows that the second restore replaced the deck's card
  // instead of adding a copy.
  EXPECT_EQ(after.tables["cards"].size(), before.tables["cards"].size() + 1);
  db::Connection connection(e.live.database.string(), SQLITE_OPEN_READONLY);
  db::Statement deck = connection.prepare("SELECT subject_area_id FROM decks WHERE id = 'src-d-anat'");
  ASSERT_TRUE(deck.step());
  EXPECT_EQ(deck.text("subject_area_id"), "sa-med");

  // The expected trees are the old ones plus the deck's image and cover, each with the backup's
  // content.
  std::map<std::string, std::string> media = *before.media, covers = *before.covers;
  media["src-anat.png"] = "PNG anat src-";
  covers["src-anat.webp"] = "WEBP anat src-";
  EXPECT_EQ(after.media, media);
  EXPECT_EQ(after.covers, covers);
  EXPECT_TRUE(staging_roots(e.temp).empty());
}

TEST(RestoreCommandTest, ArgumentsAreDecodedInOrderBeforeAnythingIsRead) {
  RestoreEnvironment e;
  World before = capture(e.live);
  // Runs the handler and returns the CommandError text, or an empty string when no error is
  // thrown.
  auto error = [](const Json& args) {
    try {
      tz::find_command(kRestore)->handler(tz::ArgumentReader(kRestore, args));
      return std::string();
    } catch (const CommandError& failure) {
      return std::string(failure.what());
    }
  };
  // databasePath also has the wrong type, yet the missing sourcePath is the one reported, so the
  // first key in order decides the error.
  EXPECT_EQ(error({{"databasePath", 1}}), "command restore_tavori_learn_backup missing required key sourcePath");
  // All other keys are valid here and only safetyExportedAt is null, so that key is the one named.
  EXPECT_EQ(error({{"sourcePath", "x"},
                   {"databasePath", e.live.database.string()},
                   {"cardMediaPath", "m"},
                   {"deckCoverPath", "c"},
                   {"safetyExportedAt", nullptr}}),
            "invalid args `safetyExportedAt` for command `restore_tavori_learn_backup`: invalid type: null, expected a "
            "string");
  // Neither failed call changed the live collection or wrote a safety backup.
  EXPECT_EQ(capture(e.live), before);
  EXPECT_FALSE(fs::exists(e.live.safety_backup()));
}

TEST(RestoreCommandTest, TheSafetyBackupIsNamedAfterTheSanitisedStampBesideTheDatabase) {
  struct Case {
    std::string stamp;
    std::string file_part;
  };
  // Characters outside the kept set become one dash each: ':' and '.' in the first stamp; in the
  // second the space, ä, €, the emoji and ! give five dashes, so a multi-byte character counts
  // once; an empty stamp stays empty.
  const Case cases[] = {
      {"2026-12-14T14:53:23.123Z", "2026-12-14T14-53-23-123Z"},
      {"Zeit ä€😀!", "Zeit-----"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sanitize_file_stamp(c.stamp), c.file_part) << c.stamp;
  }
  // The stamp is sanitised (a.b becomes a-b). The name is the database's stem, then
  // -before-restore-, the stamp and .tavori, in the database's folder.
  EXPECT_EQ(safety_backup_path("/data/tavori-learn.db", "a.b"),
            fs::path("/data/tavori-learn-before-restore-a-b.tavori"));
  // A bare file name gives a bare file name, with no folder added.
  EXPECT_EQ(safety_backup_path("tavori-learn.db", "s"), fs::path("tavori-learn-before-restore-s.tavori"));
  // An empty path and the root have no parent folder, so both must throw CommandError; reaching
  // ADD_FAILURE means no exception was thrown.
  for (const char* database : {"", "/"}) {
    try {
      safety_backup_path(database, "s");
      ADD_FAILURE() << database;
    } catch (const CommandError& error) {
      EXPECT_STREQ(error.what(), "Datenbankpfad besitzt keinen Zielordner.");
    }
  }
}

}  // namespace
}  // namespace tz::backup::restore_test
