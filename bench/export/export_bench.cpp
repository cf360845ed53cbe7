// Times a backup export of the generated collection (bench/support/collection.h: 2,000 notes,
// 10,000 cards, 100,000 reviews, 200 images of 1 MiB random bytes) against `zip -6 -r -q` of the
// same files (the two documents and the images) in the same run, and measures the peak memory of
// the export beyond the documents.
// Every measured run is a fresh child process (this program started again in a child mode), so its
// peak resident size is its own. Exit code 1 when a target is missed.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <string_view>
#include "backup/backup_documents.h"
#include "backup/backup_media_entries.h"
#include "backup/backup_records.h"
#include "backup/backup_snapshot_reads.h"
#include "backup/write_backup_snapshot.h"
#include "collection.h"
#include "common/command_error.h"
#include "database/open_database_connection.h"
#include "database/sqlite.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kTargetRatio = 1.3;
// The export streams data.json, so its peak is bounded whatever the collection weighs.
constexpr double kTargetPeakMiB = 1024.0;
constexpr const char* kExportedAt = "2026-12-14T10:00:00.000Z";

// The installation lies in root/install, or in the folder given with --collection.
struct Layout {
  fs::path root;
  fs::path install = root / "install";
  fs::path database() const { return install / "tavori-learn.db"; }
  fs::path media() const { return install / "media"; }
  fs::path covers() const { return install / "deck-covers"; }
  fs::path documents() const { return root / "zip-input"; }
  fs::path export_target() const { return root / "out" / "export.tavori"; }
  fs::path zip_target() const { return root / "out" / "baseline.zip"; }
};

// Child mode "documents": what the export holds in memory as documents (the records and the two
// texts), written out as the zip baseline's input.
int write_documents(const Layout& layout) {
  tz::db::Connection connection = tz::open_database_connection(layout.database().string());
  fs::create_directories(layout.documents());
  tz::db::Transaction transaction(connection);
  tz::backup::SnapshotDataSource rows(connection, std::nullopt);
  std::FILE* out = std::fopen((layout.documents() / "data.json").c_str(), "wb");
  tz::backup::write_data_document(rows,
                                  [&](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), out); });
  std::fclose(out);
  // The manifest's counts do not change its size by more than a few bytes; the images are what zip compresses.
  tz::backup::BackupManifestFile manifest{std::string(tz::backup::kBackupFormat),
                                          tz::backup::kBackupVersion,
                                          std::string(tz::backup::kAppVersion),
                                          kExportedAt,
                                          std::string(tz::backup::kScopeAll),
                                          true,
                                          {}};
  tz::testing::write_file(layout.documents() / "manifest.json", tz::backup::serialize_manifest(manifest));
  transaction.commit();
  return 0;
}

int run_export(const Layout& layout) {
  tz::backup::write_backup_snapshot(layout.database().string(), layout.media().string(), layout.covers().string(),
                                    layout.export_target().string(), kExportedAt, std::nullopt);
  return 0;
}

struct Measurement {
  double seconds;
  double peak_mib;
};

Measurement measure(std::vector<std::string> arguments, const fs::path& working_folder = {}) {
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!working_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
  auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(2);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(2);
  }
  return {seconds, usage.ru_maxrss / 1024.0};
}

std::string load_average() {
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  char line[128] = {};
  if (file != nullptr) {
    if (std::fgets(line, sizeof line, file) == nullptr) line[0] = 0;
    std::fclose(file);
  }
  return line;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int drive(const tz::bench::CollectionSize& size, const fs::path& collection, int runs) {
  tz::testing::TempDir dir;
  Layout layout{dir.path()};
  if (collection.empty()) {
    std::printf("generating %d notes, %d cards, %d reviews, %d images of 1 MiB...\n", size.notes,
                size.notes * size.cards_per_note, size.notes * size.cards_per_note * size.reviews_per_card,
                size.images);
    tz::bench::generate_collection(layout.database(), layout.media(), layout.covers(), size);
  } else {
    layout.install = collection;
    fs::create_directories(layout.covers());
  }
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string root = layout.root.string();
  const std::string install = layout.install.string();

  Measurement documents = measure({self, "--documents", root, install});
  // The baseline zips the very files the export writes: both documents and the images.
  fs::create_directories(layout.documents() / "media");
  for (const auto& entry : fs::directory_iterator(layout.media())) {
    fs::create_hard_link(entry.path(), layout.documents() / "media" / entry.path().filename());
  }
  fs::create_directories(layout.export_target().parent_path());

  std::vector<double> export_seconds, zip_seconds, export_peaks, zip_peaks;
  for (int run = 0; run < runs; ++run) {
    fs::remove(layout.zip_target());
    Measurement zip =
        measure({"zip", "-6", "-r", "-q", layout.zip_target().string(), "manifest.json", "data.json", "media"},
                layout.documents());
    Measurement exported = measure({self, "--export", root, install});
    zip_seconds.push_back(zip.seconds);
    zip_peaks.push_back(zip.peak_mib);
    export_seconds.push_back(exported.seconds);
    export_peaks.push_back(exported.peak_mib);
  }
  const double ratio = median(export_seconds) / median(zip_seconds);
  const double export_peak = *std::max_element(export_peaks.begin(), export_peaks.end());
  std::printf("archive %.1f MiB (zip: %.1f MiB), data.json %.1f MiB\n",
              fs::file_size(layout.export_target()) / 1048576.0, fs::file_size(layout.zip_target()) / 1048576.0,
              fs::file_size(layout.documents() / "data.json") / 1048576.0);
  std::printf("wall time (median of %d): export %.3f s, zip -6 %.3f s, ratio %.2f (target <= %.1f)\n", runs,
              median(export_seconds), median(zip_seconds), ratio, kTargetRatio);
  std::printf("documents alone (read, serialise, write out): %.3f s\n", documents.seconds);
  std::printf("peak memory: export %.1f MiB (target <= %.0f), writing the documents alone %.1f MiB, zip %.1f MiB\n",
              export_peak, kTargetPeakMiB, documents.peak_mib, *std::max_element(zip_peaks.begin(), zip_peaks.end()));
  std::printf("load average at the end: %s", load_average().c_str());
  return ratio <= kTargetRatio && export_peak <= kTargetPeakMiB ? 0 : 1;
}

}  // namespace

Layout child_layout(char** argv) {
  Layout layout{argv[2]};
  layout.install = argv[3];
  return layout;
}

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "--documents") return write_documents(child_layout(argv));
    if (argc == 4 && std::string(argv[1]) == "--export") return run_export(child_layout(argv));
    const tz::bench::BenchRequest request = tz::bench::bench_request_from_arguments(argc, argv);
    return drive(request.size, request.collection, request.runs);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
}
