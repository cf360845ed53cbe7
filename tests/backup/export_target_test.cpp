// The export's target through the real router: links the scope resolves inside it lead the archive to
// their end; a link out of the scope is refused, and the file it points to stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backup/export_fixture.h"
#include "shell/shell_fixture.h"

namespace tz::testing {
namespace {

namespace fs = std::filesystem;

// Reads the archive at `archive` back and returns the "scope" field of its manifest.json, so each
// accepted case is proven by the archive actually written where the links end.
std::string scope_of(const fs::path& archive) {
  return Json::parse(backup::test_archive::read_archive(archive).bytes.at("manifest.json")).at("scope");
}

TEST(ExportTarget, FollowsLinksInsideTheScopeAndRefusesOneThatLeavesIt) {
  ShellFixture shell;
  const fs::path database = shell.dir() / "config/tavori-learn.db";
  fs::create_directories(database.parent_path());
  create_database(database);
  const fs::path links = shell.dir() / "data/links";
  fs::create_directories(links / "real");
  write_file(shell.dir() / "outside/kept.tavori", "outside");
  // An absolute link to real/existing.tavori, a file the loop writes before each case.
  fs::create_symlink(links / "real/existing.tavori", links / "to-existing.tavori");
  // A relative link, resolved against the links folder, that ends at the link above: following it
  // takes two steps to reach real/existing.tavori.
  fs::create_symlink("to-existing.tavori", links / "chain.tavori");
  // Dangling on purpose: real/new.tavori never exists beforehand, so an accepted export must
  // create the file at the link's end.
  fs::create_symlink("real/new.tavori", links / "dangling.tavori");
  // The two links out of the scope, one to a file and one to a folder, both under
  // shell.dir()/outside.
  fs::create_symlink(shell.dir() / "outside/kept.tavori", links / "to-outside.tavori");
  fs::create_directory_symlink(shell.dir() / "outside", links / "outside-folder");
  struct Case {
    fs::path target;
    // Where the archive should end up after following the target's links.
    fs::path lands;  // empty: refused
  };
  const Case cases[] = {
      {links / "to-existing.tavori", links / "real/existing.tavori"},
      {links / "chain.tavori", links / "real/existing.tavori"},
      {links / "dangling.tavori", links / "real/new.tavori"},
      {links / "to-outside.tavori", {}},
      {links / "outside-folder/kept.tavori", {}},
      {links / "outside-folder/new.tavori", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.string());
    // Rewritten each pass, so every case that lands here replaces a file that exists; "old
    // archive" is no ZIP, so scope_of only passes if the export really overwrote it.
    write_file(links / "real/existing.tavori", "old archive");
    auto answer =
        shell.call("export_tavori_learn_backup", {{"databasePath", database.string()},
                                                  {"cardMediaPath", (shell.dir() / "data/media").string()},
                                                  {"deckCoverPath", (shell.dir() / "data/deck-covers").string()},
                                                  {"targetPath", c.target.string()},
                                                  {"exportedAt", "2026-12-14T10:00:00.000Z"}});
    // A refused export must answer with status 400; the body is printed to explain a failure.
    if (c.lands.empty()) {
      EXPECT_EQ(answer.status, 400) << answer.body;
    } else {
      expect_ok(answer);
      EXPECT_EQ(scope_of(c.lands), "all");
    }
    // For targets directly in the links folder, the target link itself must still be a link and
    // not replaced by a regular file; for the two targets below outside-folder, the folder link is
    // checked instead.
    EXPECT_TRUE(fs::is_symlink(c.target.parent_path() == links ? c.target : links / "outside-folder"));
    // Whatever the case, the file outside the scope keeps its content.
    EXPECT_EQ(read_file(shell.dir() / "outside/kept.tavori"), "outside");
  }
  // Checked once after all cases: writing through outside-folder/new.tavori was refused, so no
  // file appeared outside.
  EXPECT_FALSE(fs::exists(shell.dir() / "outside/new.tavori"));
}

}  // namespace
}  // namespace tz::testing
