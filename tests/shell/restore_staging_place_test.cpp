// The host stages a restore beneath a folder of its own: the system's temporary folder, which the
// environment names, is never read.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "database/sqlite.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"
#include "support/testhost_process.h"

namespace tz {
namespace {

namespace fs = std::filesystem;
using testing::TesthostProcess;

TEST(RestoreStaging, TheHostStagesBeneathItsOwnFolderWhateverTheEnvironmentNames) {
  testing::TempDir dir;
  const fs::path home = dir / "home";
  const fs::path database = TesthostProcess::config_folder(home) / "tavori-learn.db";
  const fs::path media = TesthostProcess::data_folder(home) / "media";
  fs::create_directories(database.parent_path());
  testing::create_database(database);
  // One deck, one card and one front image give the export a row in each of these tables; the
  // card_media row names media/a.png, the file written just below.
  db::Connection(database.string(), SQLITE_OPEN_READWRITE)
      .exec(
          "INSERT INTO decks (id, name, description, created_at) VALUES ('d', 'Deck', '', "
          "'2026-02-01T00:00:00.000Z');"
          "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ('c', 'd', 'f', 'b', "
          "'2026-03-01T00:00:00.000Z');"
          "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name) VALUES ('m', 'c', "
          "'front', 'media/a.png', 'image/png', 'a.png');");
  // The image is written after the database rows so the media folder holds exactly the file the
  // card_media row names.
  testing::write_file(media / "a.png", "image");
  const fs::path archive = TesthostProcess::data_folder(home) / "b.tavori";
  const Json data = {{"databasePath", database.string()},
                     {"cardMediaPath", media.string()},
                     {"deckCoverPath", (TesthostProcess::data_folder(home) / "deck-covers").string()}};
  TesthostProcess host(home);
  Json export_args = data;
  export_args.update({{"targetPath", archive.string()}, {"exportedAt", "2026-12-15T10:00:00.000Z"}});
  // ASSERT rather than EXPECT: with no archive at `archive`, the restore below would have nothing
  // to read and its failure would say nothing about the staging folder.
  ASSERT_EQ(host.call("export_tavori_learn_backup", export_args).status, 200);

  // A temporary folder that is no folder at all: a restore staged there would fail.
  fs::remove_all(TesthostProcess::temp_folder(home));
  // A regular file at the temporary folder's name makes any attempt to create entries beneath it
  // fail, so a restore can only succeed if it stages somewhere else.
  testing::write_file(TesthostProcess::temp_folder(home), "no folder");
  Json restore_args = data;
  restore_args.update({{"sourcePath", archive.string()}, {"safetyExportedAt", "2026-12-15T11:00:00.000Z"}});
  const auto answer = host.call("restore_tavori_learn_backup", restore_args);
  // The body is printed on failure, since the host's error text names what went wrong.
  EXPECT_EQ(answer.status, 200) << answer.body;
  // The image comes back with its bytes, so the restore really unpacked the archive's media rather
  // than leaving the folder untouched.
  EXPECT_EQ(testing::read_file(media / "a.png"), "image");
}

}  // namespace
}  // namespace tz
