// The way back from a custom data root to the default places, cut off by failing file calls (libfiu)
// or by kills of the host: the default folders only gain files. Every image they held is still
// there, whole, with its old bytes or with the bytes of the custom root's image of that name, and
// once the host has started again no copy's temporary sibling is left.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "support/schema_fixture.h"
#include "support/temp_dir.h"
#include "support/testhost_process.h"

namespace tz {
namespace {

namespace fs = std::filesystem;
using testing::TesthostProcess;

constexpr const char* kPreload = "/usr/lib/fiu/fiu_run_preload.so /usr/lib/fiu/fiu_posix_preload.so";
constexpr int kImages = 24;
constexpr int kKills = 12;
constexpr unsigned kKillSeed = 20261217;

using Files = std::map<std::string, std::string>;

struct Collection {
  fs::path database, media, covers;
};

Collection default_place(const fs::path& home) {
  fs::path data = TesthostProcess::data_folder(home);
  return {TesthostProcess::config_folder(home) / "tavori-learn.db", data / "media", data / "deck-covers"};
}

Collection custom_place(const fs::path& home) {
  fs::path root = home / "Documents/TAVORI Zirer";
  return {root / "tavori-learn.db", root / "media", root / "deck-covers"};
}

Files files_below(const fs::path& root) {
  Files files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().lexically_relative(root).string()] = testing::read_file(entry);
  }
  return files;
}

// Half the names are in both collections with other bytes, so a merge replaces them.
void fill(const Collection& place, char tag, int first) {
  fs::create_directories(place.database.parent_path());
  testing::create_database(place.database);
  for (int i = first; i < first + kImages; ++i) {
    std::string name = "img-" + std::to_string(i) + ".png";
    testing::write_file(place.media / name, std::string(1, tag) + std::string(150'000 + i, tag));
    if (i % 4 == 0) testing::write_file(place.covers / ("cover-" + name), std::string(9000 + i, tag));
  }
}

struct Start {
  Files media, covers, custom_media, custom_covers;
};

// Each file the default folder holds now was there before with these bytes, or came whole from the
// custom root; none it held before is missing.
void expect_only_gained(const Files& now, const Files& before, const Files& custom, bool succeeded) {
  for (const auto& [name, bytes] : before) {
    auto found = now.find(name);
    EXPECT_NE(found, now.end()) << "lost " << name;
  }
  for (const auto& [name, bytes] : now) {
    auto old = before.find(name);
    auto copied = custom.find(name);
    bool whole = (old != before.end() && old->second == bytes) || (copied != custom.end() && copied->second == bytes);
    EXPECT_TRUE(whole) << name << " is neither the old file nor the custom root's copy (" << bytes.size() << " bytes)";
  }
  if (succeeded) {
    for (const auto& [name, bytes] : custom) EXPECT_EQ(now.count(name) ? now.at(name) : "", bytes) << name;
  }
}

// A collection moved to a custom root the user picked (granted through the folder dialog), which is
// the root in use, while the default places still hold the collection from before the move.
void make_home(const fs::path& home) {
  Collection defaults = default_place(home), custom = custom_place(home);
  fill(defaults, 'A', 0);
  fill(custom, 'B', kImages / 2);
  TesthostProcess host(home);
  fs::path picked = custom.database.parent_path().parent_path();
  host.script_dialogs({{"open", Json::array({picked.string()})}});
  auto answer = host.call("plugin:dialog|open", {{"title", "Ordner"}, {"directory", true}, {"recursive", true}});
  ASSERT_EQ(answer.status, 200) << answer.body;
  testing::write_file(TesthostProcess::data_folder(home) / "storage-bootstrap.json",
                      Json{{"dataRoot", custom.database.parent_path().string()}}.dump());
}

class DefaultFoldersGain : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path home = dir_ / "home";
    make_home(home);
    Collection defaults = default_place(home), custom = custom_place(home);
    start_ = {files_below(defaults.media), files_below(defaults.covers), files_below(custom.media),
              files_below(custom.covers)};
  }

  static Json back_args(const fs::path& home) {
    Collection from = custom_place(home), to = default_place(home);
    return {{"sourceDatabase", from.database.string()}, {"sourceMedia", from.media.string()},
            {"sourceCovers", from.covers.string()},     {"targetDatabase", to.database.string()},
            {"targetMedia", to.media.string()},         {"targetCovers", to.covers.string()}};
  }

  // After the host has started again: what the default folders hold, and no copy left half made.
  void check(const fs::path& home, bool succeeded) const {
    Collection defaults = default_place(home);
    expect_only_gained(files_below(defaults.media), start_.media, start_.custom_media, succeeded);
    expect_only_gained(files_below(defaults.covers), start_.covers, start_.custom_covers, succeeded);
    EXPECT_EQ(files_below(custom_place(home).media), start_.custom_media) << "the custom root changed";
  }

  testing::TempDir dir_;
  Start start_;
};

TEST_F(DefaultFoldersGain, AFailingFileCallDuringTheMergeLosesNoImage) {
  if (!fs::exists("/usr/lib/fiu/fiu_posix_preload.so")) FAIL() << "libfiu is missing: scripts/install-deps.sh";
  struct Fault {
    const char* calls;  // separated by spaces
    double probability;
  };
  // Writes that fail part way (a full disk), files that cannot be made, syncs and renames that fail. The
  // network's points stay out: a failed send would lose the answer the test waits for.
  constexpr const char* kFileCalls = "posix/io/oc/* posix/io/rw/* posix/io/sync/* posix/io/dir/*";
  const Fault faults[] = {{"posix/io/rw/*", 0.002}, {"posix/io/rw/*", 0.02},  {"posix/io/oc/*", 0.01},
                          {"posix/io/oc/*", 0.05},  {"posix/io/sync/*", 0.2}, {"posix/io/dir/*", 0.05},
                          {kFileCalls, 0.005},      {kFileCalls, 0.03}};
  int failed = 0;
  for (std::size_t run = 0; run < std::size(faults); ++run) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(faults[run].calls) + " at " + std::to_string(faults[run].probability) + ", seed " +
                   std::to_string(seed));
      testing::TempDir run_dir;
      fs::path home = run_dir / "home";
      make_home(home);
      testing::HostAnswer answer;
      {
        std::string enable;
        std::istringstream calls(faults[run].calls);
        for (std::string call; calls >> call;)
          enable += "enable_random name=" + call + ",probability=" + std::to_string(faults[run].probability) + "\n";
        TesthostProcess host(home, {"LD_PRELOAD=" + std::string(kPreload), "FIU_PRNG_SEED=" + std::to_string(seed),
                                    "TZ_TESTHOST_FAULTS=" + enable});
        answer = host.call("restore_storage_files", back_args(home));
        host.kill_now();
      }
      if (answer.status != 200) {
        ++failed;
        // Only the file calls may fail it, never the arguments.
        EXPECT_EQ(answer.body.find("forbidden"), std::string::npos) << answer.body;
      }
      // A start settles what the run left.
      ASSERT_EQ(TesthostProcess(home).call("plugin:path|resolve_directory", {{"directory", "appData"}}).status, 200);
      check(home, answer.status == 200);
    }
  }
  std::cout << "merges with injected failures: " << failed << " of " << std::size(faults) * 3 << " failed\n";
  EXPECT_GT(failed, 0);
  EXPECT_LT(failed, static_cast<int>(std::size(faults) * 3));
}

TEST_F(DefaultFoldersGain, AKillDuringTheMergeLosesNoImageAndLeavesNoCopyBehind) {
  // One whole merge gives the span the kills are spread over.
  std::chrono::microseconds span{};
  {
    testing::TempDir run_dir;
    fs::path home = run_dir / "home";
    make_home(home);
    TesthostProcess host(home);
    auto begin = std::chrono::steady_clock::now();
    auto answer = host.call("restore_storage_files", back_args(home));
    span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    ASSERT_EQ(answer.status, 200) << answer.body;
    check(home, true);
  }
  std::cout << "kill seed " << kKillSeed << "\n";
  std::mt19937 random(kKillSeed);
  std::uniform_int_distribution<long> delay(0, span.count());
  for (int kill = 0; kill < kKills; ++kill) {
    long after = delay(random);
    SCOPED_TRACE("kill " + std::to_string(kill) + " after " + std::to_string(after) + " us");
    testing::TempDir run_dir;
    fs::path home = run_dir / "home";
    make_home(home);
    {
      TesthostProcess host(home);
      std::thread running([&host, &home] { host.call("restore_storage_files", back_args(home)); });
      std::this_thread::sleep_for(std::chrono::microseconds(after));
      host.kill_now();
      running.join();
    }
    ASSERT_EQ(TesthostProcess(home).call("plugin:path|resolve_directory", {{"directory", "appData"}}).status, 200);
    check(home, false);
  }
}

}  // namespace
}  // namespace tz
