/*
 * Drives the shell's file-system service through ShellFixture calls and checks which paths the
 * page may reach. It covers the config and data folders, whatever the folder or file dialog hands
 * out, and paths relative to a named base folder. Each test builds its own tree under the
 * fixture's temporary folder, then compares a status of 200 against an error answer, or the exact
 * error text. The last test shows that writes through symlinks, through loops or with embedded NUL
 * bytes never create a file outside the scope, and that folders and oversize files are refused on
 * read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/shell_fixture.h"

namespace tz::testing {
namespace {

namespace fs = std::filesystem;

TEST(FsService, KeepsThePageInsideTheApplicationFoldersAndWhatTheUserPicked) {
  ShellFixture shell;
  const auto& dir = shell.dir();
  fs::create_directories(dir / "config");
  fs::create_directories(dir / "outside/private");
  write_file(dir / "outside/private/secret.txt", "secret");
  write_file(dir / "outside/picked.csv", "a;b");
  // A link inside config that points outside: a purely lexical prefix check would accept paths
  // through it, so the service has to resolve links.
  fs::create_symlink(dir / "outside/private", dir / "config/escape");

  struct Case {
    std::string path;
    bool allowed;
  };
  // The first path does not exist yet but lies inside config. Only the status is compared, so an
  // exists answer of false still counts as allowed.
  const Case cases[] = {
      {(dir / "config/tavori-learn.db").string(), true},
      {(dir / "config/../outside/private/secret.txt").string(), false},
      {(dir / "config/escape/secret.txt").string(), false},
      {(dir / "configuration/other").string(), false},  // a sibling that shares the prefix
      {"/etc/passwd", false},
      {"relative/path", false},
  };
  for (const auto& c : cases) {
    auto response = shell.call("plugin:fs|exists", {{"path", c.path}});
    EXPECT_EQ(response.status == 200, c.allowed) << c.path << ": " << response.body;
  }

  // The dialog double hands out this one file, which grants the file alone. The secret beside it
  // stays refused.
  shell.dialogs().next_open = {(dir / "outside/picked.csv").string()};
  EXPECT_EQ(expect_ok(shell.call("plugin:dialog|open", {{"directory", false}})), (dir / "outside/picked.csv").string());
  EXPECT_EQ(expect_ok(shell.call("plugin:fs|read_text_file", {{"path", (dir / "outside/picked.csv").string()}})),
            "a;b");
  expect_error(shell.call("plugin:fs|read_text_file", {{"path", (dir / "outside/private/secret.txt").string()}}));
}

TEST(FsService, AFolderGrantedThroughTheDialogStaysReachableAfterARestart) {
  ShellFixture shell;
  const auto target = shell.dir() / "custom-root";
  fs::create_directories(target);
  shell.dialogs().next_open = {target.string()};
  // Grants the custom root recursively, which is why the nested folder below it can be made at the
  // next call.
  expect_ok(shell.call("plugin:dialog|open", {{"directory", true}, {"recursive", true}}));
  const std::string nested = (target / "TAVORI Zirer/media").string();
  expect_ok(shell.call("plugin:fs|mkdir", {{"path", nested}, {"recursive", true}}));

  // Starting again restarts the host, so the nested path stays reachable only if the grant was
  // stored and read back.
  shell.start();
  EXPECT_EQ(expect_ok(shell.call("plugin:fs|exists", {{"path", nested}})), true);
  // The grants live outside every folder the page can write.
  EXPECT_FALSE(fs::exists(shell.dir() / "config/granted-folders.json"));
  // The fixture's root folder is outside every grant, so the page cannot write a file there
  // either.
  expect_error(shell.call("plugin:fs|write_text_file",
                          {{"path", (shell.dir() / "granted-folders.json").string()}, {"contents", "[]"}}));
}

TEST(FsService, WritesReadsAndRemovesFilesRelativeToABaseFolder) {
  ShellFixture shell;
  // The bytes hold a NUL, so the length 6 is given explicitly, which checks that binary data
  // round-trips unchanged.
  std::string bytes("\x89PNG\0\x01", 6);
  expect_ok(shell.call("plugin:fs|mkdir", {{"path", "media"}, {"baseDir", "appData"}, {"recursive", true}}));
  expect_ok(shell.call("plugin:fs|write_file", {{"path", "media/a.png"}, {"baseDir", "appData"}}, bytes));
  auto read = shell.call("plugin:fs|read_file", {{"path", "media/a.png"}, {"baseDir", "appData"}});
  EXPECT_EQ(read.content_type, "application/octet-stream");
  EXPECT_EQ(read.body, bytes);
  expect_ok(shell.call("plugin:fs|remove", {{"path", "media/a.png"}, {"baseDir", "appData"}}));
  // The file is already gone, so a second remove must fail rather than succeed silently.
  expect_error(shell.call("plugin:fs|remove", {{"path", "media/a.png"}, {"baseDir", "appData"}}));
  // The "home" base folder is refused even for a read-only exists.
  expect_error(shell.call("plugin:fs|exists", {{"path", "x"}, {"baseDir", "home"}}));
}

TEST(FsService, WritesNeverLeaveTheScopeThroughLinksOrNulAndFolderReadsFail) {
  ShellFixture shell;
  const auto& dir = shell.dir();
  const fs::path data = dir / "data";
  fs::create_directories(data / "inner");
  fs::create_directories(dir / "outside");
  // A dangling link pointing outside: following it on write would create the outside file.
  fs::create_symlink(dir / "outside/created.txt", data / "dangling.txt");
  fs::create_symlink("../outside/relative.txt", data / "relative-dangling.txt");
  fs::create_symlink(data / "inner/kept.txt", data / "inside-link.txt");
  // Two links pointing at each other, so resolving either never reaches a real file.
  fs::create_symlink(data / "loop-b", data / "loop-a");
  fs::create_symlink(data / "loop-a", data / "loop-b");

  struct Case {
    const char* operation;
    std::string path;
    bool allowed;
    fs::path lands;  // the file that exists afterwards when the write was allowed, or must not exist
  };
  const Case cases[] = {
      {"write_text_file", (data / "dangling.txt").string(), false, dir / "outside/created.txt"},
      {"write_file", (data / "dangling.txt").string(), false, dir / "outside/created.txt"},
      {"write_text_file", (data / "relative-dangling.txt").string(), false, dir / "outside/relative.txt"},
      {"mkdir", (data / "dangling.txt").string(), false, dir / "outside/created.txt"},
      {"write_text_file", (data / "loop-a").string(), false, data / "loop-c"},
      {"write_text_file", std::string((data / "cut").string() + std::string("\0.txt", 5)), false, data / "cut"},
      {"write_file", std::string((data / "cut").string() + std::string("\0.txt", 5)), false, data / "cut"},
      {"write_text_file", (data / "inside-link.txt").string(), true, data / "inner/kept.txt"},
      {"write_text_file", (data / "plain.txt").string(), true, data / "plain.txt"},
  };
  for (const auto& c : cases) {
    Json args = {{"path", c.path}, {"contents", "x"}, {"recursive", true}};
    // The third argument "x" is the raw body that write_file reads. write_text_file and mkdir use
    // the JSON arguments.
    auto response = shell.call(std::string("plugin:fs|") + c.operation, args, "x");
    EXPECT_EQ(response.status == 200, c.allowed) << c.operation << " " << c.path << ": " << response.body;
    // For allowed cases the landing file must exist afterwards. Writing through inside-link.txt
    // lands in inner/kept.txt.
    EXPECT_EQ(fs::exists(c.lands), c.allowed) << c.operation << " " << c.path;
  }
  // The allowed write through the link kept the link itself rather than replacing it with a
  // regular file.
  EXPECT_TRUE(fs::is_symlink(data / "inside-link.txt"));

  // A folder read as a file answers the system's error, not empty data.
  for (const char* operation : {"plugin:fs|read_file", "plugin:fs|read_text_file"}) {
    EXPECT_EQ(expect_error(shell.call(operation, {{"path", (data / "inner").string()}})),
              "failed to read file at path: " + (data / "inner").string() + " with error: Is a directory")
        << operation;
  }
  expect_error(shell.call("plugin:fs|read_text_file",
                          {{"path", std::string((data / "plain.txt").string() + std::string("\0x", 2))}}));
  // A file larger than one answer may carry is refused while it is read, not held whole first.
  const fs::path large = data / "large.bin";
  { std::ofstream(large) << ""; }
  // Resizing one byte past kMaxAnswerBytes makes the file too large for one answer without writing
  // its contents.
  fs::resize_file(large, kMaxAnswerBytes + 1);
  for (const char* operation : {"plugin:fs|read_file", "plugin:fs|read_text_file"}) {
    EXPECT_EQ(expect_error(shell.call(operation, {{"path", large.string()}})),
              "failed to read file at path: " + large.string() +
                  " with error: it is larger than 256 MiB, the most "
                  "one answer may carry")
        << operation;
  }
}

}  // namespace
}  // namespace tz::testing
