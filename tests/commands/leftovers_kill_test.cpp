// The host killed at moments spread over an export or a storage move, then started again: nothing
// the program made for the interrupted work is left anywhere, and what did reach its place is whole.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "backup/archive_reader.h"
#include "database/sqlite.h"
#include "support/kill_moments.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"
#include "support/testhost_process.h"

namespace tz {
namespace {

namespace fs = std::filesystem;
using testing::kill_moments;
using testing::TesthostProcess;

constexpr int kKills = 10;
constexpr int kImages = 40;

// Bytes that deflate slowly, so an export lasts long enough to be cut at many moments.
std::string noisy_bytes(int seed, std::size_t size) {
  std::mt19937 random(static_cast<unsigned>(seed));
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

void fill_collection(const fs::path& database, const fs::path& media) {
  fs::create_directories(database.parent_path());
  testing::create_database(database);
  std::string sql =
      "BEGIN; INSERT INTO decks (id, name, description, created_at) VALUES ('d', 'Deck', '', "
      "'2026-02-01T00:00:00.000Z');";
  for (int i = 0; i < kImages; ++i) {
    std::string id = std::to_string(i), image = "media/img-" + id + ".png";
    sql += "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ('c" + id +
           "', 'd', 'f', 'b', '2026-03-01T00:00:00.000Z');"
           "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name) VALUES ('m" +
           id + "', 'c" + id + "', 'front', '" + image + "', 'image/png', 'x.png');";
    testing::write_file(media / fs::path(image).filename(), noisy_bytes(i, 120'000));
  }
  db::Connection(database.string(), SQLITE_OPEN_READWRITE).exec(sql + "COMMIT;");
}

// Paths below `root` that look like temporary work of the program.
std::vector<std::string> leftovers(const fs::path& root) {
  std::vector<std::string> found;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::string name = it->path().filename().string();
    if (name.ends_with(".tmp") || name.ends_with(".partial") || name.ends_with(".pending") ||
        name.starts_with("tavori-learn-restore-")) {
      found.push_back(it->path().lexically_relative(root).string());
    }
  }
  return found;
}

std::map<std::string, std::string> files_below(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().lexically_relative(root).string()] = testing::read_file(entry);
  }
  return files;
}

// Kills the host `kKills` times at moments spread over `work` (which sends its request and may get no
// answer), starts it again after each kill and hands the fresh host to `check`.
void kill_at_moments_over(
    const fs::path& home, const std::function<void(TesthostProcess&)>& work,
    const std::function<void(TesthostProcess&)>& check,
    const std::function<void(TesthostProcess&)>& prepare = [](TesthostProcess&) {}) {
  auto start = [&] {
    auto started = std::make_unique<TesthostProcess>(home);
    prepare(*started);
    return started;
  };
  auto host = start();
  auto begin = std::chrono::steady_clock::now();
  work(*host);
  auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
  check(*host);
  const std::vector<std::chrono::microseconds> moments = kill_moments(span, kKills);
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    std::thread running([&host, &work] { work(*host); });
    std::this_thread::sleep_for(moments[kill]);
    host->kill_now();
    running.join();
    host = start();
    ASSERT_EQ(host->call("plugin:sql|load", {{"db", "sqlite:tavori-learn.db"}}).status, 200);
    ASSERT_EQ(host->call("plugin:sql|close", Json::object()).status, 200);
    EXPECT_EQ(leftovers(home), std::vector<std::string>{});
    check(*host);
  }
}

TEST(KilledHost, AnExportLeavesNoTemporaryFileBesideTheTargetAfterTheNextStart) {
  testing::TempDir dir;
  fs::path home = dir / "home";
  fs::path database = TesthostProcess::config_folder(home) / "tavori-learn.db";
  fs::path media = TesthostProcess::data_folder(home) / "media";
  fill_collection(database, media);
  fs::path target = home / "Documents/b.tavori";
  Json args = {{"databasePath", database.string()},
               {"cardMediaPath", media.string()},
               {"deckCoverPath", (TesthostProcess::data_folder(home) / "deck-covers").string()},
               {"targetPath", target.string()},
               {"exportedAt", "2026-12-15T10:00:00.000Z"}};
  kill_at_moments_over(
      home, [&](TesthostProcess& host) { host.call("export_tavori_learn_backup", args); },
      [&](TesthostProcess&) {
        // Whatever lies at the target is a whole archive.
        if (fs::exists(target)) {
          EXPECT_EQ(backup::read_backup_archive(target.string()).data.card_media.size(), kImages);
        }
        fs::remove(target);
      },
      [&](TesthostProcess& host) {
        // The target reaches the host's scope through the save dialog, as the page's does.
        host.script_dialogs({{"save", Json::array({target.string()})}});
        ASSERT_EQ(host.call("plugin:dialog|save", {{"title", "Backup"}}).status, 200);
      });
}

TEST(KilledHost, AStorageMoveThereAndBackLeavesNoPartialCopyAfterTheNextStart) {
  testing::TempDir dir;
  fs::path home = dir / "home";
  fs::path config = TesthostProcess::config_folder(home), data = TesthostProcess::data_folder(home);
  fill_collection(config / "tavori-learn.db", data / "media");
  const auto images = files_below(data / "media");
  fs::path picked = home / "Documents", root = picked / "TAVORI Zirer";
  fs::create_directories(picked);
  {
    // The folder dialog grants the picked folder for good, as the page's does.
    TesthostProcess host(home);
    host.script_dialogs({{"open", Json::array({picked.string()})}});
    ASSERT_EQ(host.call("plugin:dialog|open", {{"title", "Ordner"}, {"directory", true}, {"recursive", true}}).status,
              200);
  }
  Json there = {{"sourceDatabase", (config / "tavori-learn.db").string()},
                {"sourceMedia", (data / "media").string()},
                {"sourceCovers", (data / "deck-covers").string()},
                {"targetRoot", root.string()}};
  Json back = {{"sourceDatabase", (root / "tavori-learn.db").string()},
               {"sourceMedia", (root / "media").string()},
               {"sourceCovers", (root / "deck-covers").string()},
               {"targetDatabase", (config / "tavori-learn.db").string()},
               {"targetMedia", (data / "media").string()},
               {"targetCovers", (data / "deck-covers").string()}};

  kill_at_moments_over(
      home, [&](TesthostProcess& host) { host.call("migrate_storage_files", there); },
      [&](TesthostProcess&) {
        // Either no root at all or the whole copy, which the page has not taken into use yet.
        if (fs::exists(root)) {
          EXPECT_EQ(files_below(root / "media"), images);
          EXPECT_TRUE(fs::exists(root / "tavori-learn.db"));
          fs::remove_all(root);
        }
        EXPECT_EQ(files_below(data / "media"), images);
      });

  ASSERT_EQ(TesthostProcess(home).call("migrate_storage_files", there).status, 200);
  // The page saved the custom root after the move there.
  testing::write_file(data / "storage-bootstrap.json", Json{{"dataRoot", root.string()}}.dump());
  {
    auto answer = TesthostProcess(home).call("restore_storage_files", back);
    ASSERT_EQ(answer.status, 200) << answer.body;
  }
  kill_at_moments_over(
      home, [&](TesthostProcess& host) { host.call("restore_storage_files", back); },
      [&](TesthostProcess&) {
        // The custom root stays whole and in use until the page saves the default places.
        EXPECT_EQ(files_below(root / "media"), images);
        EXPECT_TRUE(fs::exists(root / "tavori-learn.db"));
      });
}

TEST(KilledHost, StoreAndGrantsReplacementsCutOffByAKillAreGoneAfterTheNextStart) {
  testing::TempDir dir;
  fs::path home = dir / "home";
  const std::vector<fs::path> cut_off = {TesthostProcess::data_folder(home) / "storage-bootstrap.json.tmp",
                                         home / "data/app.tavori.zirer.granted-folders.json.tmp"};
  const fs::path kept = TesthostProcess::data_folder(home) / "notes.tmp";
  for (const fs::path& path : cut_off) testing::write_file(path, "{\"dataRoot\":");
  testing::write_file(kept, "not a store file");
  TesthostProcess host(home);
  // Answered once the host serves, so its start is over.
  ASSERT_EQ(host.call("plugin:path|resolve_directory", {{"directory", "appData"}}).status, 200);
  for (const fs::path& path : cut_off) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(kept));
}

}  // namespace
}  // namespace tz
