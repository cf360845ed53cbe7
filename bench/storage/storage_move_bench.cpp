// Times migrate_storage_files and restore_storage_files on a collection with images against a
// plain copy (copy_dir_recursive, which syncs nothing) of the same files in the same run, and
// against that copy followed by a sync of every file, which is what the move's durability costs.
// After each move there, the page checks the copied database with integrity_check: timed here read
// through the default page cache, as on the page's main connection, and read mapped, as on the host's
// read-only connections, where the page runs it.
//   bench-storage-move [--images N] [--image-kib N] [--collection <folder with tavori-learn.db and media/>]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "commands/storage_location.h"
#include "common/durable.h"
#include "common/folder_copy.h"
#include "database/sqlite.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

double seconds_of(const std::function<void()>& work) {
  auto begin = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

constexpr double kTargetRatio = 3.0;

std::string load_average() {
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  char text[128] = {};
  if (file != nullptr) {
    if (std::fgets(text, sizeof text, file) == nullptr) text[0] = '\0';
    std::fclose(file);
  }
  std::string line(text);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The first answer of one integrity_check on a connection of its own, reading the file through the
// default page cache (as the page's main connection does) or mapped (as the host's readers do).
enum class Reading { page_cache, mapped };

std::string integrity_answer(const fs::path& database, Reading reading) {
  tz::db::Connection connection(database.string(), SQLITE_OPEN_READONLY);
  if (reading == Reading::mapped) connection.exec("PRAGMA mmap_size=8589934592");
  tz::db::Statement statement = connection.prepare("PRAGMA integrity_check");
  return statement.step() ? statement.text("integrity_check") : "";
}

}  // namespace

int main(int argc, char** argv) {
  int images = 200;
  int image_kib = 1024;
  fs::path collection;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--images") == 0) images = std::stoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--image-kib") == 0) image_kib = std::stoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--collection") == 0) collection = argv[i + 1];
  }
  tz::testing::TempDir dir;
  fs::path config = dir / "config", data = dir / "data";
  fs::create_directories(config);
  if (collection.empty()) {
    tz::testing::create_database(config / "tavori-learn.db");
    std::mt19937 random(7);
    for (int i = 0; i < images; ++i) {
      std::string bytes(static_cast<std::size_t>(image_kib) * 1024, '\0');
      for (char& byte : bytes) byte = static_cast<char>(random());
      tz::testing::write_file(data / "media" / ("img-" + std::to_string(i) + ".png"), bytes);
    }
    std::printf("%d images of %d KiB\n", images, image_kib);
  } else {
    fs::copy_file(collection / "tavori-learn.db", config / "tavori-learn.db");
    tz::copy_dir_recursive(collection / "media", data / "media");
    std::printf("collection %s: database %.1f MiB\n", collection.c_str(),
                fs::file_size(config / "tavori-learn.db") / 1048576.0);
  }
  std::printf("load average at the start: %s\n", load_average().c_str());

  std::vector<double> copy, synced_copy, there, back, cached_check, mapped_check;
  bool sound = true;
  for (int round = 0; round < 3; ++round) {
    fs::path root = dir / ("picked-" + std::to_string(round)) / "TAVORI Zirer";
    fs::create_directories(root.parent_path());
    copy.push_back(seconds_of(
        [&] { tz::copy_dir_recursive(data / "media", dir / ("plain-" + std::to_string(round)) / "media"); }));
    synced_copy.push_back(seconds_of([&] {
      fs::path target = dir / ("synced-" + std::to_string(round));
      tz::copy_dir_recursive(data / "media", target / "media");
      fs::copy_file(config / "tavori-learn.db", target / "tavori-learn.db");
      tz::sync_tree(target);
    }));
    there.push_back(seconds_of(
        [&] { tz::migrate_storage_files(config / "tavori-learn.db", data / "media", data / "deck-covers", root); }));
    const fs::path copied = root / "tavori-learn.db";
    cached_check.push_back(seconds_of([&] { sound = integrity_answer(copied, Reading::page_cache) == "ok" && sound; }));
    mapped_check.push_back(seconds_of([&] { sound = integrity_answer(copied, Reading::mapped) == "ok" && sound; }));
    back.push_back(seconds_of([&] {
      tz::restore_storage_files(root / "tavori-learn.db", root / "media", root / "deck-covers",
                                config / "tavori-learn.db", data / "media", data / "deck-covers");
    }));
    fs::remove_all(root.parent_path());
    fs::remove_all(dir / ("plain-" + std::to_string(round)));
    fs::remove_all(dir / ("synced-" + std::to_string(round)));
  }
  std::printf(
      "median of 3: plain copy %.3f s, the same copy synced %.3f s (%.2f x), move there %.3f s (%.2f x), move back "
      "%.3f s (%.2f x)\n",
      median(copy), median(synced_copy), median(synced_copy) / median(copy), median(there),
      median(there) / median(copy), median(back), median(back) / median(copy));
  // What the user waits for: the move and the page's check of the copy, against a plain copy of the same
  // files with every file synced.
  const double baseline = median(synced_copy);
  const double before = median(there) + median(cached_check);
  const double now = median(there) + median(mapped_check);
  std::printf("integrity_check of the copy: through the page cache %.3f s, mapped %.3f s (%s)\n", median(cached_check),
              median(mapped_check), sound ? "ok" : "NOT OK");
  std::printf(
      "move there and its check: checked through the page cache %.3f s (%.2f x the synced copy), checked "
      "mapped %.3f s (%.2f x), target <= %.1f x: %s\n",
      before, before / baseline, now, now / baseline, kTargetRatio, now / baseline <= kTargetRatio ? "pass" : "MISS");
  std::printf("move back %.3f s (%.2f x the synced copy), target <= %.1f x: %s\n", median(back),
              median(back) / baseline, kTargetRatio, median(back) / baseline <= kTargetRatio ? "pass" : "MISS");
  std::printf("load average at the end: %s\n", load_average().c_str());
  return sound && now / baseline <= kTargetRatio && median(back) / baseline <= kTargetRatio ? 0 : 1;
}
