// A target below folders that do not exist yet gets them, inside the scope; a folder that cannot be
// made fails with the command's own text.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/shell_fixture.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"

namespace tz {
namespace {

namespace fs = std::filesystem;

// The dialog grants home/Documents so a migration may target it. Regular files named a-file sit
// where parent folders would have to be made, so making those folders fails.
TEST(MissingParents, AreMadeForAnExportAndAMoveOrTheirCommandSaysWhy) {
  testing::ShellFixture shell;
  const fs::path dir = shell.dir().path(), database = dir / "config/tavori-learn.db";
  fs::create_directories(database.parent_path());
  testing::create_database(database);
  const fs::path picked = dir / "home/Documents";
  fs::create_directories(picked);
  testing::write_file(picked / "a-file", "in the way");
  testing::write_file(dir / "data/a-file", "in the way");
  // The dialog double returns this folder for the next open, which grants it recursively.
  shell.dialogs().next_open = {picked.string()};
  ASSERT_EQ(shell.call("plugin:dialog|open", {{"directory", true}, {"recursive", true}}).status, 200);

  struct Case {
    std::string command;
    std::string key;
    fs::path target;
    std::string failure;  // empty: the command succeeds and the target exists
  };
  const std::vector<Case> cases = {
      {"export_tavori_learn_backup", "targetPath", dir / "data/backups/2026/december/b.tavori", ""},
      {"export_tavori_learn_backup", "targetPath", dir / "data/a-file/inner/b.tavori",
       "Backup-Zielordner konnte nicht erstellt werden: "},
      {"migrate_storage_files", "targetRoot", picked / "new/deeper/TAVORI Zirer", ""},
      {"migrate_storage_files", "targetRoot", picked / "a-file/inner/TAVORI Zirer",
       "TAVORI Zirer-Zielordner konnte nicht erstellt werden: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.string());
    // Exports take the database and folder paths plus a time stamp, while migrations take the
    // source paths. The target key is added per case below.
    Json args = c.command == "export_tavori_learn_backup" ? Json{{"databasePath", database.string()},
                                                                 {"cardMediaPath", (dir / "data/media").string()},
                                                                 {"deckCoverPath", (dir / "data/deck-covers").string()},
                                                                 {"exportedAt", "2026-12-15T10:00:00.000Z"}}
                                                          : Json{{"sourceDatabase", database.string()},
                                                                 {"sourceMedia", (dir / "data/media").string()},
                                                                 {"sourceCovers", (dir / "data/deck-covers").string()}};
    args[c.key] = c.target.string();
    const IpcResponse answer = shell.call(c.command, args);
    if (c.failure.empty()) {
      EXPECT_EQ(answer.status, 200) << answer.body;
      // On success the target, for example data/backups/2026/december/b.tavori, exists with all
      // its new parents.
      EXPECT_TRUE(fs::exists(c.target));
    } else {
      EXPECT_NE(answer.status, 200);
      EXPECT_TRUE(answer.body.find(c.failure) != std::string::npos) << answer.body;
      // A failed command must leave no target behind, even though the file blocking its parents
      // stays.
      EXPECT_FALSE(fs::exists(c.target));
    }
  }
}

}  // namespace
}  // namespace tz
