/*
 * Calls the preview command through the command table, by name and with JSON arguments, and checks
 * its JSON summary of archives built from the sample backup. It also checks that an unreadable
 * file, a missing file, a wrong manifest count or bad arguments each give the exact message of the
 * ZIP reader, the file opener, the validator or the argument reader, and that no preview writes a
 * file.
 */
#include <gtest/gtest.h>

#include <string>

#include "backup/backup_samples.h"
#include "commands/dispatch_command.h"
#include "common/command_error.h"
#include "support/temp_dir.h"

namespace tz::backup {
namespace {

constexpr std::string_view kPreview = "preview_tavori_learn_backup";

// Looks the command up by name and calls its handler with an ArgumentReader over `args`, so
// argument errors come from the same reader the handler uses.
Json preview(const Json& args) { return tz::find_command(kPreview)->handler(tz::ArgumentReader(kPreview, args)); }

// Returns the CommandError's message, or "" when the preview succeeds.
std::string preview_error(const Json& args) {
  try {
    preview(args);
    return "";
  } catch (const CommandError& error) {
    return error.what();
  }
}

TEST(PreviewCommandTest, SummarisesABackupOfAllDecks) {
  tz::testing::TempDir dir;
  LoadedBackup backup = samples::valid_backup();
  auto path = samples::write_archive(dir / "all.tavori", backup.manifest, backup.data, samples::valid_backup_images());

  // Compares the whole dump, so key order and every field are fixed; a backup of all decks reports
  // deckName as null.
  EXPECT_EQ(preview({{"sourcePath", path.string()}}).dump(),
            R"({"version":2,"appVersion":"0.1.0","exportedAt":"2026-12-14T14:53:23.123Z","scope":"all",)"
            R"("includesLearningProgress":true,"deckCount":2,"noteCount":1,"cardCount":2,"reviewCount":1,)"
            R"("mediaCount":2,"deckName":null})");
}

TEST(PreviewCommandTest, ADeckBackupNamesItsDeckEvenWhenTheNameIsEmpty) {
  tz::testing::TempDir dir;
  LoadedBackup backup = samples::valid_backup();
  // Turns the sample into a version 1 backup of deck d2 alone, with card c2 and no notes, reviews,
  // subject areas or media, then recounts so the manifest agrees.
  backup.manifest.scope = "deck";
  backup.manifest.version = 1;
  backup.manifest.includes_learning_progress = false;
  backup.data.decks = {backup.data.decks[1]};
  backup.data.decks[0].name = "";
  backup.data.subject_areas.clear();
  backup.data.notes.clear();
  backup.data.cards = {backup.data.cards[1]};
  backup.data.reviews.clear();
  backup.data.card_media.clear();
  backup.data.note_media.clear();
  samples::recount(backup, 0);
  auto path = samples::write_archive(dir / "deck.tavori", backup.manifest, backup.data, {});

  Json answer = preview({{"sourcePath", path.string()}});
  EXPECT_EQ(answer["version"], 1);
  EXPECT_EQ(answer["scope"], "deck");
  EXPECT_EQ(answer["includesLearningProgress"], false);
  EXPECT_EQ(answer["deckCount"], 1);
  EXPECT_EQ(answer["cardCount"], 1);
  // A deck backup names its deck even when the name is empty: "" here, not the null an all-decks
  // backup gives.
  EXPECT_EQ(answer["deckName"], "");
}

TEST(PreviewCommandTest, RejectsWithTheReadersAndValidatorsMessagesAndWritesNothing) {
  tz::testing::TempDir dir;
  tz::testing::write_file(dir / "text.tavori", "plain text");
  LoadedBackup backup = samples::valid_backup();
  // The manifest claims five cards while the data holds two, so the validator must refuse.
  backup.manifest.counts.card_count = 5;
  auto invalid =
      samples::write_archive(dir / "counts.tavori", backup.manifest, backup.data, samples::valid_backup_images());

  EXPECT_EQ(preview_error({{"sourcePath", (dir / "text.tavori").string()}}),
            "Ungueltiges TAVORI-Backup: not a ZIP archive: end of central directory not found");
  EXPECT_EQ(preview_error({{"sourcePath", (dir / "missing.tavori").string()}}),
            "Backup-Datei konnte nicht geoeffnet werden: No such file or directory");
  EXPECT_EQ(preview_error({{"sourcePath", invalid.string()}}), "Karten-Anzahl im Backup-Manifest stimmt nicht.");
  EXPECT_EQ(preview_error(Json::object()), "command preview_tavori_learn_backup missing required key sourcePath");
  EXPECT_EQ(preview_error({{"sourcePath", 5}}),
            "invalid args `sourcePath` for command `preview_tavori_learn_backup`: invalid type: integer `5`, expected "
            "a string");

  // Only text.tavori and counts.tavori were written by the test; a count of two shows the previews
  // added nothing to the folder.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2u);
}

}  // namespace
}  // namespace tz::backup
