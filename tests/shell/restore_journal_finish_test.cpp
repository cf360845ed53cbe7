// A restore that failed half way and could not roll its folders back leaves a journal; whichever
// command opens the database next finishes it, and none touches one whose restore still runs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backup/archive_reader.h"
#include "database/sqlite.h"
#include "shell/shell_fixture.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"

namespace tz {
namespace {

namespace fs = std::filesystem;

struct Installation {
  fs::path database, media, covers, journal;
};

// One card with one image, and the state a failed activation whose rollback failed too leaves behind:
// the live image folder set aside, an empty one in its place and the journal of an uncommitted restore.
Installation interrupted_installation(const fs::path& dir) {
  Installation at{dir / "config/tavori-learn.db", dir / "data/media", dir / "data/deck-covers",
                  dir / "config/tavori-learn.db.restore-journal"};
  fs::create_directories(at.database.parent_path());
  testing::create_database(at.database);
  db::Connection(at.database.string(), SQLITE_OPEN_READWRITE)
      .exec(
          "INSERT INTO decks (id, name, description, created_at) VALUES ('d', 'Deck', '', "
          "'2026-02-01T00:00:00.000Z');"
          "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ('c', 'd', 'f', 'b', "
          "'2026-03-01T00:00:00.000Z');"
          "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name) VALUES ('m', 'c', "
          "'front', 'media/a.png', 'image/png', 'a.png');");
  testing::write_file(at.media.string() + ".before-restore/a.png", "image");
  fs::create_directories(at.media);
  testing::write_file(at.journal, Json{{"token", "0123456789abcdef"},
                                       {"media", at.media.string()},
                                       {"covers", at.covers.string()},
                                       {"mediaExisted", true},
                                       {"coversExisted", false}}
                                      .dump());
  return at;
}

Json export_args(const Installation& at, const fs::path& target) {
  return {{"databasePath", at.database.string()},
          {"cardMediaPath", at.media.string()},
          {"deckCoverPath", at.covers.string()},
          {"targetPath", target.string()},
          {"exportedAt", "2026-12-15T10:00:00.000Z"}};
}

TEST(InterruptedRestore, TheNextCommandThatOpensTheDatabaseFinishesItsJournal) {
  struct Case {
    const char* name;
    std::function<IpcResponse(testing::ShellFixture&, const Installation&)> command;
  };
  const std::vector<Case> cases = {
      {"an export",
       [](testing::ShellFixture& shell, const Installation& at) {
         return shell.call("export_tavori_learn_backup", export_args(at, shell.dir() / "data/b.tavori"));
       }},
      {"a note command",
       [](testing::ShellFixture& shell, const Installation& at) {
         return shell.call("create_single_card_note", {{"databasePath", at.database.string()},
                                                       {"deckId", "d"},
                                                       {"front", "f2"},
                                                       {"back", "b2"},
                                                       {"createdAt", "2026-03-02T00:00:00.000Z"}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ShellFixture shell;
    const Installation at = interrupted_installation(shell.dir().path());
    const IpcResponse answer = c.command(shell, at);
    // The note command's own answer is beside the point; only that it came after the journal was done.
    if (std::string(c.name) == "an export") {
      EXPECT_EQ(answer.status, 200) << answer.body;
    }
    EXPECT_FALSE(fs::exists(at.journal));
    EXPECT_EQ(testing::read_file(at.media / "a.png"), "image");
    EXPECT_FALSE(fs::exists(at.media.string() + ".before-restore"));
  }
}

TEST(InterruptedRestore, AJournalWhoseRestoreStillRunsIsLeftToIt) {
  testing::ShellFixture shell;
  const Installation at = interrupted_installation(shell.dir().path());
  // A running restore holds its journal locked, as this open does.
  const int held = ::open(at.journal.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  shell.call("export_tavori_learn_backup", export_args(at, shell.dir() / "data/b.tavori"));
  EXPECT_TRUE(fs::exists(at.journal));
  EXPECT_TRUE(fs::exists(at.media.string() + ".before-restore/a.png"));
  ::close(held);
  const IpcResponse answer = shell.call("export_tavori_learn_backup", export_args(at, shell.dir() / "data/b.tavori"));
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_FALSE(fs::exists(at.journal));
  EXPECT_EQ(backup::read_backup_archive((shell.dir() / "data/b.tavori").string()).data.card_media.size(), 1u);
}

}  // namespace
}  // namespace tz
