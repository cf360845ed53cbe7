/*
 * Tests the storage-location commands and the recursive folder copy beneath them, checking what
 * they answer and what they leave on disk. `copy_dir_recursive` is called directly through
 * `copy_failure`, while `migrate_storage_files`, `restore_storage_files` and
 * `rollback_default_database` go through the command table via `run_command`, which turns both
 * answers and errors into one string to compare. The `StorageLocation` fixture gives each test a
 * fresh temporary folder holding a default layout of database, WAL file, card media and deck
 * covers. Results are checked by comparing `tree` listings before and after, so any stray or
 * missing file shows up as a difference.
 */
#include "commands/storage_location.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "commands/dispatch_command.h"
#include "common/command_error.h"
#include "common/lies_inside.h"
#include "support/kill_moments.h"
#include "support/temp_dir.h"

namespace tz {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Looks the command up by name and reads its arguments through `ArgumentReader`, as a real call
// would; a null answer becomes "<null>" and any thrown `std::exception` becomes its message, so
// success and every error compare as plain strings.
std::string run_command(const std::string& name, const Json& args) {
  try {
    auto answer = find_command(name)->handler(ArgumentReader(name, args));
    return answer.is_null() ? "<null>" : answer.dump();
  } catch (const std::exception& error) {
    return error.what();
  }
}

// Every entry below root as "relative/path" (folders end in "/") with file contents, sorted.
std::vector<std::string> tree(const fs::path& root) {
  // A missing root gives an empty list rather than an error, so tests can expect `Tree{}` for a
  // folder that must not exist.
  std::vector<std::string> entries;
  if (!fs::exists(root)) return entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().lexically_relative(root).string();
    // The symlink check comes before the directory check because `is_directory` follows links; a
    // linked folder is listed as "name -> target", and the iterator does not descend into it by
    // default.
    if (entry.is_symlink()) {
      entries.push_back(name + " -> " + fs::read_symlink(entry.path()).string());
    } else if (entry.is_directory()) {
      entries.push_back(name + "/");
    } else {
      entries.push_back(name + "=" + read_file(entry.path()));
    }
  }
  // Sorting makes the listing independent of the order in which the file system returns entries.
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Only `CommandError` is caught, so any other exception escapes and fails the test instead of
// being compared as an outcome.
std::string copy_failure(const fs::path& source, const fs::path& target) {
  try {
    copy_dir_recursive(source, target);
  } catch (const CommandError& error) {
    return error.what();
  }
  return "<copied>";
}

using Tree = std::vector<std::string>;

// The copy merges: `keep.png`, found only in the target, survives, `a.png` is overwritten with the
// source's bytes, and the source itself is left as it was.
TEST(CopyDirRecursive, MergesIntoTheTargetReplacingFilesOfTheSameName) {
  TempDir dir;
  write_file(dir / "source/a.png", "new a");
  write_file(dir / "source/sub/b.png", "b");
  write_file(dir / "target/a.png", "old a");
  write_file(dir / "target/keep.png", "keep");

  copy_dir_recursive(dir / "source", dir / "target");
  EXPECT_EQ(tree(dir / "target"), (Tree{"a.png=new a", "keep.png=keep", "sub/", "sub/b.png=b"}));
  EXPECT_EQ(tree(dir / "source"), (Tree{"a.png=new a", "sub/", "sub/b.png=b"}));
}

// The target listing holds no " -> " entries, so the linked folder was copied as a real folder
// with its contents, and the dangling link produced no entry at all.
TEST(CopyDirRecursive, FollowsLinksToFoldersAndSkipsDanglingLinks) {
  TempDir dir;
  write_file(dir / "source/elsewhere/inner.png", "inner");
  write_file(dir / "source/a.png", "a");
  fs::create_directory_symlink(dir / "source/elsewhere", dir / "source/linked");
  fs::create_symlink(dir / "gone.png", dir / "source/dangling.png");

  EXPECT_EQ(copy_failure(dir / "source", dir / "target"), "<copied>");
  EXPECT_EQ(tree(dir / "target"),
            (Tree{"a.png=a", "elsewhere/", "elsewhere/inner.png=inner", "linked/", "linked/inner.png=inner"}));
}

// Only a source that does not exist, directly or because a parent is a file, counts as nothing to
// copy; a source that is a file or cannot be examined is an error.
TEST(CopyDirRecursive, OnlyAMissingSourceIsNothingToCopy) {
  TempDir dir;
  write_file(dir / "a-file", "x");
  // A link pointing to itself, so examining it fails with too many levels of symbolic links.
  fs::create_symlink("loop", dir / "loop");
  write_file(dir / "source/a.png", "a");
  // Makes `blocked/a.png` a folder, so the copy of `source/a.png` onto it must fail.
  fs::create_directories(dir / "blocked/a.png");
  struct Case {
    const char* name;
    fs::path source;
    fs::path target;
    std::string outcome;
  };
  const Case cases[] = {
      {"missing source", dir / "missing", dir / "t1", "<copied>"},
      {"source below a file", dir / "a-file/media", dir / "t2", "<copied>"},
      {"source is a file", dir / "a-file", dir / "t3", "Quellordner konnte nicht gelesen werden: Not a directory"},
      {"source cannot be examined", dir / "loop", dir / "t4",
       "Quellordner konnte nicht gelesen werden: Too many levels of symbolic links"},
      {"target is a file", dir / "source", dir / "a-file", "Zielordner konnte nicht erstellt werden: Not a directory"},
      {"a folder where a file goes", dir / "source", dir / "blocked",
       "Datei konnte nicht kopiert werden: " + (dir / "source/a.png").string() + " -> " +
           (dir / "blocked/a.png").string() + ": Invalid argument"},
  };
  // Each case uses its own target (t1 to t4) except those aimed at existing paths, so one case's
  // result cannot change another's.
  for (const auto& c : cases) EXPECT_EQ(copy_failure(c.source, c.target), c.outcome) << c.name;
  // A missing source still leaves the target folder behind.
  EXPECT_TRUE(fs::is_directory(dir / "t1"));
}

// Every test gets its own `TempDir`; `SetUp` writes the default layout, including a `-wal` file
// that the copy and restore tests expect to be dropped or removed.
class StorageLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir_ / "default/tavori-learn.db", "current database");
    write_file(dir_ / "default/tavori-learn.db-wal", "wal");
    write_file(dir_ / "default/media/card.png", "card image");
    write_file(dir_ / "default/deck-covers/cover.png", "cover image");
  }

  // Arguments that copy the default layout into `target_root`, which the command requires not to
  // exist yet.
  Json migrate_args(const fs::path& target_root) const {
    return {{"sourceDatabase", (dir_ / "default/tavori-learn.db").string()},
            {"sourceMedia", (dir_ / "default/media").string()},
            {"sourceCovers", (dir_ / "default/deck-covers").string()},
            {"targetRoot", target_root.string()}};
  }

  // Arguments that copy a `custom` layout back into the default places; tests create `custom`
  // themselves where they need it.
  Json restore_args() const {
    return {{"sourceDatabase", (dir_ / "custom/tavori-learn.db").string()},
            {"sourceMedia", (dir_ / "custom/media").string()},
            {"sourceCovers", (dir_ / "custom/deck-covers").string()},
            {"targetDatabase", (dir_ / "default/tavori-learn.db").string()},
            {"targetMedia", (dir_ / "default/media").string()},
            {"targetCovers", (dir_ / "default/deck-covers").string()}};
  }

  // The rollback finds its backup beside this path, as the `.before-restore.bak` name in the tests
  // shows.
  Json rollback_args() const { return {{"targetDatabase", (dir_ / "default/tavori-learn.db").string()}}; }

  TempDir dir_;
};

// With no deck-covers source the target still gets an empty `deck-covers/` folder, and the `-wal`
// file is not carried over; the default folder stays exactly as it was.
TEST_F(StorageLocation, MigrateCopiesTheDatabaseFileAndBothImageFolders) {
  fs::remove_all(dir_ / "default/deck-covers");
  const Tree source = tree(dir_ / "default");
  EXPECT_EQ(run_command("migrate_storage_files", migrate_args(dir_ / "picked/TAVORI Zirer")), "<null>");
  EXPECT_EQ(tree(dir_ / "picked/TAVORI Zirer"),
            (Tree{"deck-covers/", "media/", "media/card.png=card image", "tavori-learn.db=current database"}));
  EXPECT_EQ(tree(dir_ / "default"), source);
}

// A link in a source image folder is followed only while it stays in the two image folders: what the
// move copies lands in a folder the page reads, so a link must not carry a file from elsewhere there.
TEST_F(StorageLocation, MigrateAndRestoreFollowLinksOnlyInsideTheSourceImageFolders) {
  // The secret's content is checked again at the end to prove no copy ever carried it.
  write_file(dir_ / "outside/secret.png", "secret");
  write_file(dir_ / "default/media/sub/inner.png", "inner");
  const fs::path link = dir_ / "default/media/link";
  struct Case {
    const char* label;
    std::function<void()> plant;
    std::string outcome;  // the answer; for a copy, what lies at media/link in the new root
  };
  // Refusal outcomes start with ": " so they can be appended to the shared error prefix and also
  // be told apart from copy outcomes.
  const std::string refused_outside = ": Die Verknüpfung führt aus den Bildordnern hinaus.";
  const std::string refused_loop = ": Too many levels of symbolic links";
  const Case cases[] = {
      {"a file inside", [&] { fs::create_symlink(dir_ / "default/deck-covers/cover.png", link); }, "=cover image"},
      {"a folder inside", [&] { fs::create_directory_symlink(dir_ / "default/media/sub", link); }, "/inner.png=inner"},
      {"a file outside", [&] { fs::create_symlink(dir_ / "outside/secret.png", link); }, refused_outside},
      {"a folder outside", [&] { fs::create_directory_symlink(dir_ / "outside", link); }, refused_outside},
      {"a dangling link", [&] { fs::create_symlink(dir_ / "default/media/gone.png", link); }, "<skipped>"},
      {"a loop of links", [&] { fs::create_symlink(link, link); }, refused_loop},
      {"a folder that holds the link", [&] { fs::create_directory_symlink(dir_ / "default/media", link); },
       refused_loop},
      {"a relative link out through ..", [&] { fs::create_symlink("../../outside/secret.png", link); },
       refused_outside},
  };
  // Each pass first removes the previous case's link; `fs::remove` on a missing path returns false
  // rather than throwing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(link);
    c.plant();
    // Each case migrates into its own root, since migrate refuses a target that already exists.
    const fs::path root = dir_ / (std::string("picked-") + c.label) / "TAVORI Zirer";
    std::string answer = run_command("migrate_storage_files", migrate_args(root));
    const bool refused = c.outcome.starts_with(": ");
    if (refused) {
      EXPECT_EQ(answer, "Datei konnte nicht kopiert werden: " + link.string() + " -> " +
                            (root / "media/link").string() + c.outcome);
      // A refused copy removes the whole new root, not only the file that failed.
      EXPECT_FALSE(fs::exists(root));
    } else {
      ASSERT_EQ(answer, "<null>");
      const Tree copied = tree(root / "media");
      if (c.outcome == "<skipped>") {
        // `symlink_status` is used so that even a dangling link copied to the destination would
        // count as present.
        EXPECT_FALSE(fs::exists(fs::symlink_status(root / "media/link")));
      } else {
        EXPECT_NE(std::find(copied.begin(), copied.end(), "link" + c.outcome), copied.end());
        // Where the link was followed, the copy holds real content rather than a link.
        EXPECT_FALSE(fs::is_symlink(root / "media/link"));
      }
    }
    // The move back into the default folders follows the same rule.
    fs::create_directories(dir_ / "restore-target");
    // `restore-target` is shared by all cases and restore merges into it, so only whether the
    // answer is a copy refusal is checked, not the tree.
    std::string back =
        run_command("restore_storage_files", {{"sourceDatabase", (dir_ / "default/tavori-learn.db").string()},
                                              {"sourceMedia", (dir_ / "default/media").string()},
                                              {"sourceCovers", (dir_ / "default/deck-covers").string()},
                                              {"targetDatabase", (dir_ / "restore-target/tavori-learn.db").string()},
                                              {"targetMedia", (dir_ / "restore-target/media").string()},
                                              {"targetCovers", (dir_ / "restore-target/deck-covers").string()}});
    EXPECT_EQ(back.starts_with("Datei konnte nicht kopiert werden: "), refused) << back;
    EXPECT_EQ(read_file(dir_ / "outside/secret.png"), "secret");
  }
  // Nothing from outside reached a copy.
  for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
    // Scans everything under the temp folder except `outside` itself; link entries are skipped so
    // a link to the secret is not read as a leaked copy.
    if (!entry.is_symlink() && entry.is_regular_file() && !lies_inside(entry.path(), dir_ / "outside")) {
      EXPECT_NE(read_file(entry.path()), "secret") << entry.path();
    }
  }
}

// Both an existing file and an existing empty folder are refused, and the listing of `picked` is
// unchanged afterwards.
TEST_F(StorageLocation, MigrateRefusesAnExistingTargetAndCreatesNothing) {
  write_file(dir_ / "picked/a-file", "mine");
  fs::create_directories(dir_ / "picked/empty");
  const Tree before = tree(dir_ / "picked");
  for (const char* name : {"a-file", "empty"}) {
    EXPECT_EQ(run_command("migrate_storage_files", migrate_args(dir_ / "picked" / name)),
              "Der Zielordner existiert bereits: " + (dir_ / "picked" / name).string());
  }
  EXPECT_EQ(tree(dir_ / "picked"), before);
  // A missing source database is refused before `picked/new` is created.
  EXPECT_EQ(run_command("migrate_storage_files", {{"sourceDatabase", (dir_ / "none.db").string()},
                                                  {"sourceMedia", ""},
                                                  {"sourceCovers", ""},
                                                  {"targetRoot", (dir_ / "picked/new").string()}}),
            "Quelldatenbank wurde nicht gefunden: " + (dir_ / "none.db").string());
  EXPECT_EQ(tree(dir_ / "picked"), before);
}

// The three targets are plainly inside media, inside deck-covers by way of `x/..`, and inside
// media through a folder link, so the check works on resolved paths.
TEST_F(StorageLocation, MigrateRefusesATargetInsideAnImageFolder) {
  fs::create_directory_symlink(dir_ / "default/media", dir_ / "media-link");
  for (const fs::path& target : {dir_ / "default/media/TAVORI Zirer", dir_ / "default/deck-covers/x/../TAVORI Zirer",
                                 dir_ / "media-link/TAVORI Zirer"}) {
    EXPECT_EQ(run_command("migrate_storage_files", migrate_args(target)),
              "Der Zielordner liegt innerhalb eines Quellordners: " + target.string());
  }
  EXPECT_EQ(tree(dir_ / "default/media"), (Tree{"card.png=card image"}));
  EXPECT_EQ(tree(dir_ / "default/deck-covers"), (Tree{"cover.png=cover image"}));
  // A sibling whose name merely starts like the folder is fine.
  EXPECT_EQ(run_command("migrate_storage_files", migrate_args(dir_ / "default/media2")), "<null>");
}

// With deck-covers a file, the failure comes after the database and media were copied; the target
// root must still be gone entirely.
TEST_F(StorageLocation, MigrateThatFailsAtTheCoversLeavesNoTraceOfTheTarget) {
  fs::remove_all(dir_ / "default/deck-covers");
  write_file(dir_ / "default/deck-covers", "a file where the folder should be");
  Json args = migrate_args(dir_ / "picked/TAVORI Zirer");
  fs::create_directories(dir_ / "picked");
  EXPECT_EQ(run_command("migrate_storage_files", args), "Quellordner konnte nicht gelesen werden: Not a directory");
  EXPECT_FALSE(fs::exists(dir_ / "picked/TAVORI Zirer"));
}

// A socket cannot be opened as a file: its copy fails wherever it lies.
void make_socket(const fs::path& path) {
  // Binding creates the socket file on disk; closing the descriptor leaves that file in place.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // `sun_path` must fit the path plus its terminating zero for `strcpy`; the `ASSERT` returns from
  // this function on failure.
  ASSERT_LT(path.native().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// Each folder runs in its own `TempDir`, so the socket sits once under media and once under
// deck-covers, and the error names the matching folder under the chosen root.
TEST_F(StorageLocation, AMigrateThatCannotCopyAnImageNamesTheFolderTheUserChose) {
  for (const char* folder : {"media", "deck-covers"}) {
    SCOPED_TRACE(folder);
    TempDir dir;
    fs::path source = dir / "s" / folder, root = dir / "p/TAVORI Zirer";
    write_file(dir / "s/tavori-learn.db", "db");
    fs::create_directories(source / "sub");
    make_socket(source / "sub/x.png");
    Json args = {{"sourceDatabase", (dir / "s/tavori-learn.db").string()},
                 {"sourceMedia", (dir / "s/media").string()},
                 {"sourceCovers", (dir / "s/deck-covers").string()},
                 {"targetRoot", root.string()}};
    fs::create_directories(dir / "p");
    EXPECT_EQ(run_command("migrate_storage_files", args),
              "Datei konnte nicht kopiert werden: " + (source / "sub/x.png").string() + " -> " +
                  (root / folder / "sub/x.png").string() + ": No such device or address");
    // Nothing at all remains under `p`, so the partly copied root was removed.
    EXPECT_EQ(tree(dir / "p"), Tree{});
  }
}

// Killed at moments spread over it, a migration leaves either nothing or the whole new root at the
// target, and the retry into the same folder works and removes what the kill left.
TEST_F(StorageLocation, MigrateKilledHalfWayLeavesNothingThatBlocksTheRetry) {
  // 200 files of 40 000 bytes each, 8 000 000 bytes in all, so one migration lasts long enough to
  // be killed at many moments.
  for (int i = 0; i < 200; ++i)
    write_file(dir_ / "default/media" / ("img-" + std::to_string(i) + ".png"), std::string(40000, 'a' + i % 26));
  const Tree source_media = tree(dir_ / "default/media");
  const fs::path target = dir_ / "picked/TAVORI Zirer";
  fs::create_directories(dir_ / "picked");

  auto begin = std::chrono::steady_clock::now();
  // One timed, uninterrupted run gives the span that `kill_moments` spreads the ten kill moments
  // over.
  ASSERT_EQ(run_command("migrate_storage_files", migrate_args(target)), "<null>");
  auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
  fs::remove_all(target);
  const std::vector<std::chrono::microseconds> moments = testing::kill_moments(span, 10);
  for (int kill = 0; kill < 10; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    // The migration runs in a forked child so a SIGKILL cuts it off mid-copy, leaving no chance
    // for cleanup in the process itself.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // `_exit` ends the child without running the test framework's or static destructors a second
      // time.
      run_command("migrate_storage_files", migrate_args(target));
      ::_exit(0);
    }
    std::this_thread::sleep_for(moments[kill]);
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // A kill leaves either no target or a complete one; a whole root is removed so the retry
    // starts from an absent target.
    if (fs::exists(target)) {
      EXPECT_EQ(tree(target / "media"), source_media);
      EXPECT_EQ(read_file(target / "tavori-learn.db"), "current database");
      fs::remove_all(target);
    }
    // The retry must succeed, and afterwards `picked` holds only the root, so no staging or
    // partial sibling survived the kill.
    EXPECT_EQ(run_command("migrate_storage_files", migrate_args(target)), "<null>");
    EXPECT_EQ(tree(target / "media"), source_media);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "picked")) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"TAVORI Zirer"});
    fs::remove_all(target);
  }
}

// With no default database there is nothing to back up, so no `.before-restore.bak` appears; media
// are merged, giving both `card.png` and `custom.png`, and covers stay as the custom layout has
// none.
TEST_F(StorageLocation, RestoreWithoutDefaultDatabaseActivatesTheCopyAndWritesNoBackup) {
  write_file(dir_ / "custom/tavori-learn.db", "custom database");
  write_file(dir_ / "custom/media/custom.png", "custom image");
  fs::remove(dir_ / "default/tavori-learn.db");
  // A name the move never makes is no leftover of it, and stays.
  write_file(dir_ / "default/tavori-learn.db.restore.tmp", "the user's");

  EXPECT_EQ(run_command("restore_storage_files", restore_args()), "<null>");
  EXPECT_EQ(tree(dir_ / "default"),
            (Tree{"deck-covers/", "deck-covers/cover.png=cover image", "media/", "media/card.png=card image",
                  "media/custom.png=custom image", "tavori-learn.db.restore.tmp=the user's",
                  "tavori-learn.db=custom database"}));
  // Restore copies rather than moves, so the custom layout stays complete.
  EXPECT_EQ(tree(dir_ / "custom"),
            (Tree{"media/", "media/custom.png=custom image", "tavori-learn.db=custom database"}));
}

// The existing default database becomes the backup, replacing an older one, and its `-wal` and
// `-shm` files are removed so they cannot be applied to the new database.
TEST_F(StorageLocation, RestoreKeepsThePreviousDefaultDatabaseAsBackup) {
  write_file(dir_ / "custom/tavori-learn.db", "custom database");
  write_file(dir_ / "default/tavori-learn.db-shm", "shm");
  write_file(dir_ / "default/tavori-learn.db.before-restore.bak", "older backup");

  EXPECT_EQ(run_command("restore_storage_files", restore_args()), "<null>");
  EXPECT_EQ(read_file(dir_ / "default/tavori-learn.db"), "custom database");
  EXPECT_EQ(read_file(dir_ / "default/tavori-learn.db.before-restore.bak"), "current database");
  EXPECT_FALSE(fs::exists(dir_ / "default/tavori-learn.db-wal"));
  EXPECT_FALSE(fs::exists(dir_ / "default/tavori-learn.db-shm"));
  EXPECT_FALSE(fs::exists(dir_ / "default/tavori-learn.db.restore.tmp"));
}

// The database path is taken by a folder, so activation fails; no staging copy remains, and the
// older backup is kept because the current database was never moved into its place.
TEST_F(StorageLocation, RestoreThatCannotActivateRemovesTheStagingCopyAndLeavesAnOlderBackupAlone) {
  write_file(dir_ / "custom/tavori-learn.db", "custom database");
  fs::remove(dir_ / "default/tavori-learn.db");
  write_file(dir_ / "default/tavori-learn.db/occupied", "a folder where the database goes");
  write_file(dir_ / "default/tavori-learn.db.before-restore.bak", "older backup");

  EXPECT_EQ(run_command("restore_storage_files", restore_args()),
            "Neue Standard-Datenbank konnte nicht aktiviert werden: Is a directory");
  EXPECT_EQ(tree(dir_ / "default"),
            (Tree{"deck-covers/", "deck-covers/cover.png=cover image", "media/", "media/card.png=card image",
                  "tavori-learn.db.before-restore.bak=older backup", "tavori-learn.db/",
                  "tavori-learn.db/occupied=a folder where the database goes"}));
}

// The source database is checked first; then a bare file name without a parent folder, and a
// parent below a file, are each refused.
TEST_F(StorageLocation, RestoreChecksItsSourceAndTargetPaths) {
  EXPECT_EQ(run_command("restore_storage_files", restore_args()),
            "Aktuelle Datenbank wurde nicht gefunden: " + (dir_ / "custom/tavori-learn.db").string());
  write_file(dir_ / "custom/tavori-learn.db", "custom database");
  Json args = restore_args();
  args["targetDatabase"] = "tavori-learn.db";
  EXPECT_EQ(run_command("restore_storage_files", args), "Zielpfad hat keinen übergeordneten Ordner.");
  args["targetDatabase"] = (dir_ / "default/tavori-learn.db-wal/tavori-learn.db").string();
  EXPECT_EQ(run_command("restore_storage_files", args), "Zielordner konnte nicht erstellt werden: Not a directory");
}

// Without a backup nothing changes, not even the `-shm` file.
TEST_F(StorageLocation, RollbackPutsTheBackupBackOnlyWhenThereIsOne) {
  write_file(dir_ / "default/tavori-learn.db-shm", "shm");
  const Tree untouched = tree(dir_ / "default");
  EXPECT_EQ(run_command("rollback_default_database", rollback_args()), "<null>");
  EXPECT_EQ(tree(dir_ / "default"), untouched);

  write_file(dir_ / "default/tavori-learn.db.before-restore.bak", "kept database");
  // The backup is copied, not moved, back into place, and the `-wal` and `-shm` files of the
  // replaced database are removed.
  EXPECT_EQ(run_command("rollback_default_database", rollback_args()), "<null>");
  EXPECT_EQ(read_file(dir_ / "default/tavori-learn.db"), "kept database");
  EXPECT_EQ(read_file(dir_ / "default/tavori-learn.db.before-restore.bak"), "kept database");
  EXPECT_FALSE(fs::exists(dir_ / "default/tavori-learn.db-wal"));
  EXPECT_FALSE(fs::exists(dir_ / "default/tavori-learn.db-shm"));

  // A folder in place of the database makes the copy back fail, and the error is reported.
  fs::remove(dir_ / "default/tavori-learn.db");
  fs::create_directories(dir_ / "default/tavori-learn.db/occupied");
  EXPECT_EQ(run_command("rollback_default_database", rollback_args()),
            "Datenbank-Backup konnte nicht wiederhergestellt werden: Invalid argument");
}

// Arguments are checked in the order of the command's table, not of the JSON: for restore,
// `sourceDatabase` is present and `sourceMedia` is the first missing key, though `targetCovers`
// was listed first.
TEST_F(StorageLocation, ArgumentsAreReadInTableOrder) {
  EXPECT_EQ(run_command("migrate_storage_files", {{"sourceDatabase", "x"}, {"sourceMedia", 1}}),
            "invalid args `sourceMedia` for command `migrate_storage_files`: invalid type: integer `1`, expected a "
            "string");
  EXPECT_EQ(run_command("restore_storage_files", {{"targetCovers", "x"}, {"sourceDatabase", "x"}}),
            "command restore_storage_files missing required key sourceMedia");
  EXPECT_EQ(run_command("rollback_default_database", Json::object()),
            "command rollback_default_database missing required key targetDatabase");
}

}  // namespace
}  // namespace tz
