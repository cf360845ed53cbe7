// Times migrate_storage_files and restore_storage_files on a collection with images against a
// plain copy (copy_dir_recursive, which syncs nothing) of the same files in the same run, and
// against that copy followed by a sync of every file, which is what the move's durability costs.
//   bench-storage-move [--images N] [--image-kib N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "commands/storage_location.h"
#include "common/durable.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

double seconds_of(const std::function<void()>& work) {
  auto begin = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int images = 200;
  int image_kib = 1024;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--images") == 0) images = std::stoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--image-kib") == 0) image_kib = std::stoi(argv[i + 1]);
  }
  tz::testing::TempDir dir;
  fs::path config = dir / "config", data = dir / "data";
  fs::create_directories(config);
  tz::testing::create_database(config / "tavori-learn.db");
  std::mt19937 random(7);
  for (int i = 0; i < images; ++i) {
    std::string bytes(static_cast<std::size_t>(image_kib) * 1024, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    tz::testing::write_file(data / "media" / ("img-" + std::to_string(i) + ".png"), bytes);
  }
  std::printf("%d images of %d KiB\n", images, image_kib);

  std::vector<double> copy, synced_copy, there, back;
  for (int round = 0; round < 3; ++round) {
    fs::path root = dir / ("picked-" + std::to_string(round)) / "TAVORI Zirer";
    fs::create_directories(root.parent_path());
    copy.push_back(seconds_of(
        [&] { tz::copy_dir_recursive(data / "media", dir / ("plain-" + std::to_string(round)) / "media"); }));
    synced_copy.push_back(seconds_of([&] {
      fs::path target = dir / ("synced-" + std::to_string(round)) / "media";
      tz::copy_dir_recursive(data / "media", target);
      tz::sync_tree(target);
    }));
    there.push_back(seconds_of(
        [&] { tz::migrate_storage_files(config / "tavori-learn.db", data / "media", data / "deck-covers", root); }));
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
  return 0;
}
