/*
 * Exercises the records kept for temporaries. A PendingTemporary writes a .pending JSON record,
 * holding path, kind, pid and start, into the folder set by set_pending_temporaries_folder.
 * remove_abandoned_temporaries, as run at a start, deletes a recorded path only when the recorded
 * pid is not running and what lies there still has the recorded kind and name shape. Each record
 * whose path it judged is consumed, whether the path was removed or kept. A failure to write a
 * record comes back through the constructor's error_code.
 */
#include "common/pending_temporaries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/file_descriptor.h"
#include "common/json.h"
#include "support/temp_dir.h"

namespace tz {
namespace {

namespace fs = std::filesystem;

// A process id that is not running (the highest one the kernel hands out is far below it).
constexpr int kGonePid = 2'000'000'000;

// Each test points the records at its own temporary directory and clears the setting afterwards,
// so records never carry over between tests.
class PendingTemporaries : public ::testing::Test {
 protected:
  void SetUp() override { set_pending_temporaries_folder(dir_ / "records"); }
  void TearDown() override { set_pending_temporaries_folder({}); }

  // Writes a record as a crashed run would leave it. By default the pid is kGonePid, so the sweep
  // sees the owner as gone; the record's file name is the given name plus .pending.
  void plant(const std::string& name, const fs::path& path, const std::string& kind, int pid = kGonePid) {
    testing::write_file(dir_ / "records" / (name + ".pending"),
                        Json{{"path", path.string()}, {"kind", kind}, {"pid", pid}, {"started", "1"}}.dump());
  }

  testing::TempDir dir_;
};

TEST_F(PendingTemporaries, TheNextStartRemovesOnlyWhatTheProgramMadeAndNoLongerUses) {
  fs::path user = dir_ / "Documents";
  struct Case {
    const char* label;
    fs::path path;
    std::string kind;
    bool removed;
  };
  // Two entries have the shapes the program makes. The others each break one rule: a name not
  // shaped like a temporary, a symlink whose target must survive, and a folder or a file recorded
  // as the other kind.
  testing::write_file(user / ".b.tavori.k3j5h2abcdef.tmp", "PK");
  testing::write_file(user / "TAVORI Zirer.partial/media/a.png", "image");
  fs::rename(user / "TAVORI Zirer.partial", user / ".TAVORI Zirer.partial");
  testing::write_file(user / "notes.txt", "the user's own");
  testing::write_file(user / "elsewhere/.keep.tmp", "the link's target");
  fs::create_symlink(user / "elsewhere/.keep.tmp", user / ".link.tmp");
  fs::create_directories(user / ".folder.tmp");
  testing::write_file(user / ".plain.partial", "a file, not a folder");
  const std::vector<Case> cases = {
      {"an export's sibling", user / ".b.tavori.k3j5h2abcdef.tmp", "file", true},
      {"a move's partial root", user / ".TAVORI Zirer.partial", "folder", true},
      {"a file of another shape", user / "notes.txt", "file", false},
      {"a link of the right shape", user / ".link.tmp", "file", false},
      {"a folder recorded as a file", user / ".folder.tmp", "file", false},
      {"a file recorded as a folder", user / ".plain.partial", "folder", false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) plant("r" + std::to_string(i), cases[i].path, cases[i].kind);

  remove_abandoned_temporaries();
  // symlink_status is used so a dangling or kept link still counts as present and its target's
  // state does not decide the result.
  for (const Case& c : cases) EXPECT_EQ(!fs::exists(fs::symlink_status(c.path)), c.removed) << c.label;
  EXPECT_TRUE(fs::exists(user / "elsewhere/.keep.tmp"));
  // Every record is consumed, including those whose path was kept.
  EXPECT_TRUE(fs::is_empty(dir_ / "records"));
}

// A copies record names a folder files were being copied into. Only entries named like
// .a.png.k3j5h2abcdef.tmp are removed, in subfolders too, and the sweep does not walk through the
// linked folder.
TEST_F(PendingTemporaries, AnAbandonedCopyIntoAFolderTakesOnlyTheCopiesSiblingsWithIt) {
  fs::path media = dir_ / "media";
  testing::write_file(media / "a.png", "kept");
  testing::write_file(media / ".a.png.k3j5h2abcdef.tmp", "half a copy");
  testing::write_file(media / "sub/.c.png.0123456789ab.tmp", "half a copy");
  testing::write_file(media / ".b.png.tmp", "another shape");
  testing::write_file(dir_ / "elsewhere/.d.png.aaaaaaaaaaaa.tmp", "outside the folder");
  fs::create_directory_symlink(dir_ / "elsewhere", media / "linked");
  plant("copies", media, "copies");

  remove_abandoned_temporaries();
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(media))
    left.push_back(entry.path().lexically_relative(media).string());
  std::sort(left.begin(), left.end());
  // Only the two half copies are gone; the real file, the temporary of another shape, the link and
  // the now empty sub folder stay.
  EXPECT_EQ(left, (std::vector<std::string>{".b.png.tmp", "a.png", "linked", "sub"}));
  EXPECT_TRUE(fs::exists(dir_ / "elsewhere/.d.png.aaaaaaaaaaaa.tmp"));
  EXPECT_TRUE(fs::is_empty(dir_ / "records"));
}

// After identify hands the PendingTemporary a descriptor of what it made, the sweep removes the
// path only while the folder found there is that same one. A replacement at the name, or a parent
// swapped for a link, is kept.
TEST_F(PendingTemporaries, AnIdentifiedTemporaryIsRemovedOnlyWhileItIsWhatLiesAtItsName) {
  struct Case {
    const char* label;
    std::function<void(const fs::path& documents, const fs::path& made)> after_the_kill;
    bool removed;
  };
  const std::vector<Case> cases = {
      {"left as it was made", [](const fs::path&, const fs::path&) {}, true},
      {"a folder of the user's put at its name",
       [](const fs::path& documents, const fs::path& made) {
         // Moved, not removed, so that the new folder cannot be given the same inode.
         fs::rename(made, documents / "moved");
         testing::write_file(made / "mine.txt", "the user's own");
       },
       false},
      {"its folder swapped for a link to one holding the same name",
       [this](const fs::path& documents, const fs::path& made) {
         testing::write_file(dir_ / "elsewhere" / made.filename() / "mine.txt", "the user's own");
         fs::rename(documents, dir_ / "moved-away");
         fs::create_directory_symlink(dir_ / "elsewhere", documents);
       },
       false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Each case gets its own Documents folder; what the link case leaves in elsewhere and
    // moved-away is cleared first.
    const fs::path documents = dir_ / ("Documents-" + std::to_string(i)), made = documents / ".root.partial";
    fs::remove_all(dir_ / "elsewhere");
    fs::remove_all(dir_ / "moved-away");
    {
      std::error_code error;
      PendingTemporary pending(made, TemporaryKind::folder, error);
      ASSERT_FALSE(error) << error.message();
      testing::write_file(made / "tavori-learn.db", "copy");
      // The descriptor is opened while the folder at made is still the one just created.
      pending.identify(FileDescriptor(::open(made.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)));
    }  // the process is killed here: the record stays
    // The records carry this still-running process's pid, so they are rewritten with kGonePid to
    // make the owner look dead to the sweep.
    for (const auto& record : fs::directory_iterator(dir_ / "records")) {
      Json json = Json::parse(testing::read_file(record.path()));
      json["pid"] = kGonePid;
      testing::write_file(record.path(), json.dump());
    }
    c.after_the_kill(documents, made);

    remove_abandoned_temporaries();
    EXPECT_EQ(!fs::exists(made), c.removed) << c.label;
    if (!c.removed) {
      EXPECT_EQ(testing::read_file(made / "mine.txt"), "the user's own") << c.label;
    }
    EXPECT_TRUE(fs::is_empty(dir_ / "records")) << c.label;
  }
}

// A sweep leaves a temporary whose owner is alive. When the PendingTemporary ends, its record is
// dropped if the temporary is already gone and kept if it is still there.
TEST_F(PendingTemporaries, AWorkInProgressIsLeftAloneAndItsRecordGoesWithIt) {
  fs::path temporary = dir_ / "Documents/.b.tavori.abc.tmp";
  {
    std::error_code error;
    PendingTemporary pending(temporary, TemporaryKind::file, error);
    ASSERT_FALSE(error) << error.message();
    testing::write_file(temporary, "PK");
    // Another start while this process still writes.
    remove_abandoned_temporaries();
    EXPECT_TRUE(fs::exists(temporary));
    fs::remove(temporary);
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "records"));

  {
    std::error_code error;
    PendingTemporary pending(temporary, TemporaryKind::file, error);
    ASSERT_FALSE(error) << error.message();
    testing::write_file(temporary, "PK");  // say its removal failed
  }
  // The record outlives the object because the file remains, leaving it for the next start to
  // judge.
  EXPECT_FALSE(fs::is_empty(dir_ / "records"));
}

// A file sits where the records' parent folder must be, so making the record fails with ENOTDIR
// through the error argument, and the blocking file is left as it was.
TEST_F(PendingTemporaries, ARecordThatCannotBeWrittenIsReportedAndLeavesNothingToDrop) {
  testing::write_file(dir_ / "blocked", "a file where the records' parent folder should be");
  set_pending_temporaries_folder(dir_ / "blocked/records");
  fs::path temporary = dir_ / "Documents/.b.tavori.abc.tmp";
  {
    std::error_code error;
    PendingTemporary pending(temporary, TemporaryKind::file, error);
    EXPECT_EQ(error, std::errc::not_a_directory) << error.message();
  }
  EXPECT_TRUE(fs::is_regular_file(dir_ / "blocked"));
}

}  // namespace
}  // namespace tz
