/*
 * Checks reveal_item_in_dir against the dialogs double. An existing path inside the data folder is
 * revealed, and a missing one inside it is answered with the path as given. Every outside path,
 * whether reached directly, through a symlink, through ".." or given as a relative name, gets one
 * refusal text naming the lexically normal path. That holds whether the outside target exists or
 * not. At the end, the double's list of revealed paths must equal exactly the revealed cases.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/shell_fixture.h"

namespace tz::testing {
namespace {

namespace fs = std::filesystem;

// Outside the scope the opener answers the same whatever is there, and never reaches the file manager.
TEST(OpenerService, RevealsOnlyPathsInsideTheScopeAndTellsNothingAboutTheOutside) {
  ShellFixture shell;
  const fs::path data = shell.dir() / "data";
  const fs::path outside = shell.dir() / "outside";
  fs::create_directories(data / "media");
  fs::create_directories(outside / "folder");
  std::ofstream(data / "tavori-learn.db") << "db";
  std::ofstream(outside / "secret.txt") << "secret";
  fs::create_symlink(outside / "secret.txt", data / "link-to-secret");
  fs::create_directory_symlink(outside, data / "link-to-outside");

  struct Case {
    std::string path;
    enum { revealed, missing, refused } answer;
  };
  const Case cases[] = {
      {(data / "tavori-learn.db").string(), Case::revealed},
      {(data / "media").string(), Case::revealed},
      {(data / "missing.db").string(), Case::missing},
      {"/etc/shadow", Case::refused},
      {"/etc", Case::refused},
      {"/no-such-folder/no-such-file", Case::refused},
      {(outside / "secret.txt").string(), Case::refused},
      {(outside / "folder").string(), Case::refused},
      {(outside / "missing.txt").string(), Case::refused},
      {(data / "link-to-secret").string(), Case::refused},
      {(data / "link-to-outside/secret.txt").string(), Case::refused},
      {(data / "link-to-outside/missing.txt").string(), Case::refused},
      {(data / "../outside/secret.txt").string(), Case::refused},
      {"tavori-learn.db", Case::refused},
  };
  std::vector<std::string> expected_reveals;
  for (const auto& c : cases) {
    tz::IpcResponse response = shell.call("plugin:opener|reveal_item_in_dir", {{"path", c.path}});
    // The refusal names the lexically normal path. For example, data/../outside/secret.txt becomes
    // outside/secret.txt, while a relative name stays as it is.
    std::string normal = fs::path(c.path).lexically_normal().string();
    switch (c.answer) {
      case Case::revealed:
        EXPECT_EQ(response.status, 200) << c.path << ": " << response.body;
        expected_reveals.push_back(c.path);
        break;
      case Case::missing:
        EXPECT_EQ(expect_error(response), "Der Pfad existiert nicht: " + c.path);
        break;
      case Case::refused:
        EXPECT_EQ(expect_error(response),
                  "Zugriff verweigert: " + normal + " liegt außerhalb der Ordner, die die App verwenden darf")
            << c.path;
        break;
    }
  }
  // Compared in order: a refused or missing path that still reached the file manager would appear
  // here.
  EXPECT_EQ(shell.dialogs().revealed, expected_reveals);
}

}  // namespace
}  // namespace tz::testing
