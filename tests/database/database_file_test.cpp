// A connection opened beneath its folder's descriptor: every file SQLite opens for it (the database,
// its journal, write-ahead log and shared memory) lies in that folder, whatever a neighbour puts in
// the folder's place or plants beside the database.

#include "database/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "common/file_descriptor.h"
#include "database/beneath_vfs.h"
#include "database/open_database_connection.h"
#include "support/temp_dir.h"

namespace tz::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOutsideBytes = "OUTSIDE-BYTES-0b5e";

// Maps each entry's path, relative to `folder`, to its bytes for a regular file and to "other" for
// anything else, such as a link, FIFO or directory, so comparing two snapshots catches any new,
// changed or retyped entry.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    files[name] = entry.is_regular_file() ? read_file(entry.path()) : "other";
  }
  return files;
}

// A failure is recorded without stopping the test, and the file `at` returned is handed back
// either way.
db::DatabaseFile file_at(const fs::path& path) {
  std::error_code error;
  db::DatabaseFile file = db::DatabaseFile::at(path.string(), error);
  EXPECT_FALSE(error) << path << ": " << error.message();
  return file;
}

// Expects the single count(*) row of table `t`, which SetUp creates.
std::int64_t count_rows(db::Connection& connection) {
  db::Statement count = connection.prepare("SELECT count(*) FROM t");
  EXPECT_TRUE(count.step());
  return count.integer_at(0);
}

class DatabaseFileTest : public ::testing::Test {
 protected:
  // Every test compares against `before_`, taken here after `target` is written, so `target` with
  // its bytes is part of the baseline.
  void SetUp() override {
    fs::create_directories(live);
    fs::create_directories(outside);
    write_file(outside / "target", kOutsideBytes);
    // A plain path connection creates the database once, before any folder is swapped.
    db::Connection setup((live / "x.db").string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    setup.exec("CREATE TABLE t (n INTEGER)");
    before_ = snapshot(outside);
  }

  TempDir dir;
  const fs::path live = dir / "live";
  const fs::path outside = dir / "outside";
  std::map<std::string, std::string> before_;
};

TEST_F(DatabaseFileTest, EveryJournalModeWritesBesideTheHeldFolderAfterItIsSwappedForALink) {
  for (const char* mode : {"WAL", "DELETE", "TRUNCATE", "PERSIST"}) {
    SCOPED_TRACE(mode);
    db::DatabaseFile file = file_at(live / "x.db");
    db::Connection connection = file.open(SQLITE_OPEN_READWRITE);
    connection.exec(std::string("PRAGMA journal_mode=") + mode);
    // The held folder is moved away and a link to `outside` takes its name; the open connection
    // must keep writing into the moved folder.
    fs::rename(live, dir / "moved");
    fs::create_directory_symlink(outside, live);
    connection.exec("BEGIN IMMEDIATE; INSERT INTO t VALUES (1); COMMIT");
    // A second connection of the same folder shares the locks and the write-ahead log of the first.
    db::Connection second = file.open(SQLITE_OPEN_READONLY);
    EXPECT_EQ(count_rows(second), count_rows(connection));
    // In WAL mode this folds the log back into x.db and empties it before the folder gets its name
    // back.
    connection.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    // Removing the link and renaming the folder back restores the layout, so the next mode starts
    // the same way.
    fs::remove(live);
    fs::rename(dir / "moved", live);
    EXPECT_EQ(snapshot(outside), before_);
  }
  db::Connection plain((live / "x.db").string(), SQLITE_OPEN_READONLY);
  // One row was inserted per journal mode, four modes in all.
  EXPECT_EQ(count_rows(plain), 4);
}

TEST_F(DatabaseFileTest, APlantedSidecarIsRefusedOrUsedInsideButNeverReachesOutside) {
  enum class Plant { link, fifo, hard_link };
  for (const char* suffix : {"-journal", "-wal", "-shm", ""}) {
    for (Plant plant : {Plant::link, Plant::fifo, Plant::hard_link}) {
      const std::string name = std::string("x.db") + suffix;
      SCOPED_TRACE(name + " planted as " + std::to_string(static_cast<int>(plant)));
      const fs::path planted = live / name;
      const fs::path kept = dir / "kept.db";
      // With the empty suffix the database itself is the plant, so the real file is kept aside
      // here and put back at the end of the iteration.
      if (std::string(suffix).empty()) fs::rename(planted, kept);
      // Removing a sidecar that does not exist is not an error, so this works whether SQLite left
      // one or not.
      fs::remove(planted);
      FileDescriptor fifo_end;
      switch (plant) {
        case Plant::link:
          fs::create_symlink(outside / "target", planted);
          break;
        case Plant::fifo:
          ASSERT_EQ(::mkfifo(planted.c_str(), 0644), 0);
          // Held open, so no open of the FIFO could block whatever the code under test does.
          fifo_end = FileDescriptor(::open(planted.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
          break;
        case Plant::hard_link:
          // The hard link shares `target`'s inode, so any write through it would change `target`'s
          // bytes and show in the snapshot.
          fs::create_hard_link(outside / "target", planted);
          break;
      }
      for (const char* mode : {"WAL", "DELETE"}) {
        // Each mode may either run or throw; only what reaches `outside` and the FIFO is judged.
        try {
          db::Connection connection = open_database_connection((live / "x.db").string());
          connection.exec(std::string("PRAGMA journal_mode=") + mode);
          connection.exec("BEGIN IMMEDIATE; INSERT INTO t VALUES (1); COMMIT");
          db::Connection reader = file_at(live / "x.db").open(SQLITE_OPEN_READONLY);
          count_rows(reader);
        } catch (const std::exception&) {
          // Refused: as good as working inside.
        }
      }
      char byte = 0;
      if (fifo_end.valid()) {
        // The FIFO is empty and this end is nonblocking, so read returns -1; any byte written into
        // it would make read return 1.
        EXPECT_EQ(::read(fifo_end.get(), &byte, 1), -1) << "bytes were written into the FIFO";
      }
      EXPECT_EQ(snapshot(outside), before_);
      fs::remove(planted);
      if (std::string(suffix).empty()) fs::rename(kept, planted);
    }
  }
}

// Builds the name form "/tz-beneath/<fd>-<dev>-<ino>/<name>" from the held descriptor's own stat.
// Every variant in the loop must be refused: a plain path, a /proc fd path, the bare prefix, a
// wrong inode, a ".." step and a subfolder.
TEST_F(DatabaseFileTest, TheVfsOpensOnlyANameOfAFolderItHoldsAndNothingByPathText) {
  db::DatabaseFile file = file_at(live / "x.db");
  struct stat folder {};
  ASSERT_EQ(::fstat(file.folder().get(), &folder), 0);
  const std::string fd = std::to_string(file.folder().get());
  const std::string held = "/tz-beneath/" + fd + "-" + std::to_string(folder.st_dev) + "-";
  EXPECT_EQ(db::beneath_name(file.folder().get(), "x.db"), held + std::to_string(folder.st_ino) + "/x.db");
  EXPECT_NO_THROW(
      db::Connection(held + std::to_string(folder.st_ino) + "/x.db", SQLITE_OPEN_READWRITE, db::kBeneathVfs));
  for (const std::string& name :
       {(live / "x.db").string(), "/proc/self/fd/" + fd + "/x.db", std::string("/tz-beneath/"),
        held + std::to_string(folder.st_ino + 1) + "/x.db", held + std::to_string(folder.st_ino) + "/../x.db",
        held + std::to_string(folder.st_ino) + "/a/x.db"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(db::Connection(name, SQLITE_OPEN_READWRITE, db::kBeneathVfs), db::SqlError);
  }
}

// A link anywhere in the folder path gives ELOOP, and a bare relative name is refused too.
TEST_F(DatabaseFileTest, AFolderPathThroughALinkIsNotOpened) {
  fs::create_directory_symlink(live, dir / "via-link");
  std::error_code error;
  db::DatabaseFile::at((dir / "via-link/x.db").string(), error);
  EXPECT_EQ(error.value(), ELOOP);
  db::DatabaseFile::at("x.db", error);
  EXPECT_TRUE(error);
}

}  // namespace
}  // namespace tz::testing
