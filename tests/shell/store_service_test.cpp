#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "shell/shell_fixture.h"

namespace tz::testing {
namespace {

ino_t inode_of(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_ino;
}

TEST(StoreService, SavesTheWholeFileAtomicallyAndReadsItBackAfterARestart) {
  ShellFixture shell;
  const auto file = shell.dir() / "data/storage-bootstrap.json";
  Json path = {{"path", "storage-bootstrap.json"}};
  expect_ok(shell.call("plugin:store|load", {{"path", "storage-bootstrap.json"}, {"autoSave", false}}));
  EXPECT_EQ(expect_ok(shell.call("plugin:store|get", {{"path", "storage-bootstrap.json"}, {"key", "dataRoot"}})), nullptr);
  expect_ok(shell.call("plugin:store|set", {{"path", "storage-bootstrap.json"}, {"key", "dataRoot"}, {"value", "/x/TAVORI Zirer"}}));
  EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is written before save";
  expect_ok(shell.call("plugin:store|save", path));
  const ino_t first = inode_of(file);
  expect_ok(shell.call("plugin:store|set", {{"path", "storage-bootstrap.json"}, {"key", "dataRoot"}, {"value", "/y"}}));
  expect_ok(shell.call("plugin:store|save", path));
  // Replaced by rename, never rewritten in place, and no temporary file is left.
  EXPECT_NE(inode_of(file), first);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);

  shell.start();
  expect_ok(shell.call("plugin:store|load", {{"path", "storage-bootstrap.json"}}));
  EXPECT_EQ(expect_ok(shell.call("plugin:store|get", {{"path", "storage-bootstrap.json"}, {"key", "dataRoot"}})), "/y");
  EXPECT_EQ(expect_ok(shell.call("plugin:store|delete", {{"path", "storage-bootstrap.json"}, {"key", "dataRoot"}})), true);
  EXPECT_EQ(expect_ok(shell.call("plugin:store|has", {{"path", "storage-bootstrap.json"}, {"key", "dataRoot"}})), false);
}

}  // namespace
}  // namespace tz::testing
