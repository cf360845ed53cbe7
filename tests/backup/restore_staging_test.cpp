/*
 * Tests the file side of a restore. stage_restore_files extracts the images the backup data refers
 * to into a fresh root in the temp folder, beside copies of the live media and deck-covers
 * folders, without touching those; activate_staged_files puts the staged folders in place by
 * scope; rollback_restored_files brings back the copies; remove_staging_folder deletes the root.
 * The calls run in that order, and a failed staging leaves no root behind. The last test covers
 * copy_folder_recursive and remove_path on their own.
 */
#include "backup/restore_staging.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "backup/backup_samples.h"
#include "backup/restore_fixture.h"
#include "common/command_error.h"

namespace tz::backup::restore_test {
namespace {

using Tree = std::map<std::string, std::string>;

// Members start in declaration order, so dir exists before temp is built from it and temp_folder
// gets that path; media and covers are only paths, created by each test as needed.
struct StagingEnvironment {
  tz::testing::TempDir dir;
  fs::path temp = dir / "tmp";
  ScopedTempFolder temp_folder{temp};
  fs::path media = dir / "media";
  fs::path covers = dir / "deck-covers";
};

// Empty text on success, otherwise the CommandError message; other exceptions propagate.
std::string staging_error(const std::function<void()>& action) {
  try {
    action();
    return "";
  } catch (const CommandError& error) {
    return error.what();
  }
}

TEST(RestoreStagingTest, ExtractsEveryReferencedImageOnceBesideCopiesOfTheLiveFolders) {
  StagingEnvironment e;
  tz::testing::write_file(e.media / "old.png", "old");
  tz::testing::write_file(e.media / "deep" / "er.png", "deeper");
  LoadedBackup backup = samples::valid_backup();
  backup.data.card_media[0].relative_path = "media/a/b.png";
  // The prefixed slash form and the bare backslash form name the same archive entry, so the staged
  // media tree holds a/b.png once.
  backup.data.note_media[0].relative_path = "a\\b.png";  // the same entry, extracted once
  fs::path archive = samples::write_archive(e.dir / "b.tavori", backup.manifest, backup.data,
                                            {{"media/a/b.png", "B"}, {"deck-covers/c1.webp", "C"}});

  StagedRestore staged = stage_restore_files(archive.string(), backup.data, e.media.string(), e.covers.string());
  EXPECT_EQ(staged.root.parent_path(), e.temp);
  // rfind from position 0 is a prefix check on the root's name, which carries the process id.
  EXPECT_EQ(staged.root.filename().string().rfind("tavori-learn-restore-" + std::to_string(::getpid()) + "-", 0), 0u);
  struct stat info {};
  ASSERT_EQ(::stat(staged.root.c_str(), &info), 0);
  // Only the owner may read, write or enter the root.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(staged.media_existed);
  EXPECT_FALSE(staged.covers_existed);
  EXPECT_EQ(capture_tree(staged.staged_media), (Tree{{"a", "<folder>"}, {"a/b.png", "B"}}));
  EXPECT_EQ(capture_tree(staged.staged_covers), (Tree{{"c1.webp", "C"}}));
  // current_media copies the live media folder; current_covers is absent because no live covers
  // folder existed.
  EXPECT_EQ(capture_tree(staged.current_media), capture_tree(e.media));
  EXPECT_FALSE(fs::exists(staged.current_covers));
  EXPECT_FALSE(fs::exists(e.covers));  // staging never touches the live folders

  remove_staging_folder(staged);
  EXPECT_FALSE(fs::exists(staged.root));
}

TEST(RestoreStagingTest, AFailedStagingRemovesItsRootAndLeavesTheLiveFolders) {
  StagingEnvironment e;
  LoadedBackup backup = samples::valid_backup();
  fs::path archive = samples::write_archive(e.dir / "b.tavori", backup.manifest, backup.data, {{"media/a.png", "A"}});
  tz::testing::write_file(e.media / "keep.png", "keep");
  tz::testing::write_file(e.covers, "a file where the cover folder belongs");

  // The archive also lacks deck-covers/c1.webp here, yet the folder error is reported, so the live
  // folders are checked before extraction.
  EXPECT_EQ(
      staging_error([&] { stage_restore_files(archive.string(), backup.data, e.media.string(), e.covers.string()); }),
      "Erwarteter Datenordner ist keine Verzeichnisstruktur: " + e.covers.string());
  fs::remove(e.covers);
  EXPECT_EQ(
      staging_error([&] { stage_restore_files(archive.string(), backup.data, e.media.string(), e.covers.string()); }),
      "Backup-Datei fehlt: deck-covers/c1.webp");
  EXPECT_EQ(staging_error([&] {
              stage_restore_files((e.dir / "gone.tavori").string(), backup.data, e.media.string(), e.covers.string());
            }),
            "Backup-Datei konnte nicht geoeffnet werden: No such file or directory");
  // Only a folder that certainly does not exist counts as absent; a path through a file is an error.
  tz::testing::write_file(e.dir / "a-file", "x");
  EXPECT_EQ(staging_error([&] {
              stage_restore_files(archive.string(), backup.data, e.media.string(),
                                  (e.dir / "a-file" / "covers").string());
            }),
            "Ordner konnte nicht gelesen werden: Not a directory");
  // Each of the four failures removed its own root.
  EXPECT_TRUE(staging_roots(e.temp).empty());
  EXPECT_EQ(capture_tree(e.media), (Tree{{"keep.png", "keep"}}));
  EXPECT_FALSE(fs::exists(e.covers));
}

TEST(RestoreStagingTest, ActivationReplacesForAllDecksAndMergesForOneAndRollbackRebuilds) {
  StagingEnvironment e;
  tz::testing::write_file(e.media / "other.png", "other deck");
  tz::testing::write_file(e.media / "a.png", "older a");
  LoadedBackup backup = samples::valid_backup();
  fs::path with_images =
      samples::write_archive(e.dir / "b.tavori", backup.manifest, backup.data, samples::valid_backup_images());
  LoadedBackup empty;
  fs::path without_images = samples::write_archive(e.dir / "e.tavori", backup.manifest, empty.data, {});
  Tree live_before = *capture_tree(e.media);

  StagedRestore deck = stage_restore_files(with_images.string(), backup.data, e.media.string(), e.covers.string());
  // Deck scope merges: other.png of another deck stays and a.png is replaced by the backup's copy.
  activate_staged_files(deck, "deck");
  EXPECT_EQ(capture_tree(e.media), (Tree{{"a.png", "PNG-a"}, {"other.png", "other deck"}}));
  EXPECT_EQ(capture_tree(e.covers), (Tree{{"c1.webp", "WEBP-c1"}}));
  rollback_restored_files(deck);
  EXPECT_EQ(capture_tree(e.media), live_before);
  EXPECT_FALSE(fs::exists(e.covers));  // it did not exist before the restore
  // Scope matching is case sensitive.
  EXPECT_EQ(staging_error([&] { activate_staged_files(deck, "Deck"); }), "Ungueltiger Backup-Umfang.");
  remove_staging_folder(deck);

  StagedRestore all = stage_restore_files(without_images.string(), empty.data, e.media.string(), e.covers.string());
  // All-decks scope replaces: with no images in the backup both folders end up empty but present,
  // and rollback restores media and removes covers again.
  activate_staged_files(all, "all");
  EXPECT_EQ(capture_tree(e.media), Tree{});
  EXPECT_EQ(capture_tree(e.covers), Tree{});
  rollback_restored_files(all);
  EXPECT_EQ(capture_tree(e.media), live_before);
  EXPECT_FALSE(fs::exists(e.covers));
  remove_staging_folder(all);
  EXPECT_TRUE(staging_roots(e.temp).empty());
}

TEST(RestoreStagingTest, CopiesFollowLinksSkipDanglingOnesAndMergeIntoTheTarget) {
  StagingEnvironment e;
  fs::path source = e.dir / "source", target = e.dir / "target";
  tz::testing::write_file(source / "a.png", "a");
  tz::testing::write_file(source / "sub" / "b.png", "b");
  tz::testing::write_file(e.dir / "outside.png", "linked");
  // link.png points at a file outside the source and dangling.png at nothing.
  fs::create_symlink(e.dir / "outside.png", source / "link.png");
  fs::create_symlink(e.dir / "nowhere.png", source / "dangling.png");
  tz::testing::write_file(target / "a.png", "replaced");
  tz::testing::write_file(target / "kept.png", "kept");

  copy_folder_recursive(source, target);
  // a.png is overwritten, kept.png survives, dangling.png is left out and link.png arrives as its
  // target's bytes, not as a link.
  EXPECT_EQ(
      capture_tree(target),
      (Tree{{"a.png", "a"}, {"kept.png", "kept"}, {"link.png", "linked"}, {"sub", "<folder>"}, {"sub/b.png", "b"}}));
  EXPECT_FALSE(fs::is_symlink(target / "link.png"));

  // A missing source still yields an empty target folder.
  copy_folder_recursive(e.dir / "missing", e.dir / "created");
  EXPECT_TRUE(fs::is_directory(e.dir / "created"));
  // remove_path on a path that does not exist must not throw, or the test fails here.
  remove_path(e.dir / "missing");
  remove_path(target);
  remove_path(e.dir / "outside.png");
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(e.dir / "outside.png"));
}

}  // namespace
}  // namespace tz::backup::restore_test
