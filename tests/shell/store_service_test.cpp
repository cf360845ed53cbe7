/*
 * Exercises the store plugin through ShellFixture's IPC calls: a JSON store file under the
 * fixture's data folder is loaded, written with set, saved, read back with get and has, and
 * changed with delete. One test checks that save writes nothing early, replaces the file by rename
 * and leaves nothing beside it. Another checks that a file repeating a key at any depth is refused
 * with status 400. The last checks that load, set and save each refuse any path that leads out of
 * the data folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "shell/shell_fixture.h"

namespace tz::testing {
namespace {

ino_t inode_of(const std::filesystem::path& path) {
  // Zero-initialised because the result of stat is not checked, so a missing file yields inode 0.
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_ino;
}

TEST(StoreService, SavesTheWholeFileAtomicallyAndReadsItBackAfterARestart) {
  ShellFixture shell;
  const auto file = shell.dir() / "data/storage-bootstrap.json";
  Json path = {{"path", "storage-bootstrap.json"}};
  // autoSave is false, so set only changes the store in memory until save is called.
  expect_ok(shell.call("plugin:store|load", {{"path", "storage-bootstrap.json"}, {"autoSave", false}}));
  // A key that was never set reads back as JSON null.
  EXPECT_EQ(expect_ok(shell.call("plugin:store|get", {{"path", "storage-bootstrap.json"}, {"key", "dataRoot"}})),
            nullptr);
  expect_ok(shell.call("plugin:store|set",
                       {{"path", "storage-bootstrap.json"}, {"key", "dataRoot"}, {"value", "/x/TAVORI Zirer"}}));
  // With autoSave off, set must not touch the disk.
  EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is written before save";
  expect_ok(shell.call("plugin:store|save", path));
  // The inode is kept so the next save can be shown to create a new file rather than overwrite
  // this one.
  const ino_t first = inode_of(file);
  expect_ok(shell.call("plugin:store|set", {{"path", "storage-bootstrap.json"}, {"key", "dataRoot"}, {"value", "/y"}}));
  expect_ok(shell.call("plugin:store|save", path));
  // Replaced by rename, never rewritten in place, and no temporary file is left.
  EXPECT_NE(inode_of(file), first);
  // Exactly one entry is left in the data folder, the store file itself, so no temporary file
  // remains after the rename.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);

  // The test expects the second saved value "/y" after start() and a fresh load.
  shell.start();
  expect_ok(shell.call("plugin:store|load", {{"path", "storage-bootstrap.json"}}));
  EXPECT_EQ(expect_ok(shell.call("plugin:store|get", {{"path", "storage-bootstrap.json"}, {"key", "dataRoot"}})), "/y");
  EXPECT_EQ(expect_ok(shell.call("plugin:store|delete", {{"path", "storage-bootstrap.json"}, {"key", "dataRoot"}})),
            true);
  EXPECT_EQ(expect_ok(shell.call("plugin:store|has", {{"path", "storage-bootstrap.json"}, {"key", "dataRoot"}})),
            false);
}

TEST(StoreService, RefusesAStoreFileThatGivesAKeyTwiceAnywhere) {
  ShellFixture shell;
  std::filesystem::create_directories(shell.dir() / "data");
  // The first text repeats a key at the top level; the second repeats one inside an object in an
  // array inside the outer object, so the check must reach nested values too.
  for (const char* text : {R"({"a":1,"a":2})", R"({"a":{"list":[{"x":1,"x":2}]}})"}) {
    { std::ofstream(shell.dir() / "data/settings.json") << text; }
    shell.start();
    tz::IpcResponse answer = shell.call("plugin:store|get", {{"path", "settings.json"}, {"key", "a"}});
    EXPECT_EQ(answer.status, 400) << text;
    EXPECT_NE(answer.body.find("is not a JSON object: duplicate field"), std::string::npos) << answer.body;
  }
}

TEST(StoreService, KeepsEveryStoreInsideTheAppDataFolder) {
  namespace fs = std::filesystem;
  ShellFixture shell;
  const auto& dir = shell.dir();
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "outside");
  write_file(dir / "outside/secret.json", R"({"secret":"yes"})");
  // linked.json points at an existing file outside the data folder, and dangling.json at one that
  // does not exist yet, so a save through it would create outside/new.json.
  fs::create_symlink(dir / "outside/secret.json", dir / "data/linked.json");
  fs::create_symlink(dir / "outside/new.json", dir / "data/dangling.json");
  struct Case {
    std::string path;
    bool allowed;
  };
  const Case cases[] = {
      {"../outside/secret.json", false},
      {"../config/settings.json", false},
      {"nested/../../outside/x.json", false},
      {(dir / "outside/secret.json").string(), false},
      {"/etc/passwd", false},
      {"linked.json", false},
      {"dangling.json", false},
      {std::string("cut\0.json", 9), false},
      {".", false},
      {"nested/inside.json", true},
      {(dir / "data/absolute.json").string(), true},
  };
  for (const auto& c : cases) {
    auto load = shell.call("plugin:store|load", {{"path", c.path}});
    auto set = shell.call("plugin:store|set", {{"path", c.path}, {"key", "k"}, {"value", 1}});
    auto save = shell.call("plugin:store|save", {{"path", c.path}});
    // Load, set and save must all agree: each succeeds only for an allowed path.
    for (const auto* response : {&load, &set, &save}) {
      EXPECT_EQ(response->status == 200, c.allowed) << c.path << ": " << response->body;
      if (!c.allowed) {
        // rfind with start position 0 returns 0 only when the body begins with that fixed prefix.
        EXPECT_EQ(response->body.rfind("Zugriff verweigert", 0), 0u) << response->body;
      }
    }
  }
  // The file reached through linked.json must still hold its original bytes.
  EXPECT_EQ(read_file(dir / "outside/secret.json"), R"({"secret":"yes"})");
  // Nothing may be created through the dangling link or through the escaping nested path.
  EXPECT_FALSE(fs::exists(dir / "outside/new.json"));
  EXPECT_FALSE(fs::exists(dir / "outside/x.json"));
  EXPECT_TRUE(fs::exists(dir / "data/nested/inside.json"));
}

}  // namespace
}  // namespace tz::testing
