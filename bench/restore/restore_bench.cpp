// Times the restore of a backup of the generated collection (bench/support/collection.h) into an
// empty installation against `unzip -q` of the same archive in the same run; the restore writes
// every image twice (staging, then the live folder) and the rows in one transaction. Beside it,
// for information, a restore over an installation that already holds the whole collection, which
// first writes the safety backup of all of it, and the peak memory of one restore in a child process
// of its own. Exit code 1 when a target is missed.
//   bench-restore --memory-across-restores <installation> [count]
// exports the installation (a folder with tavori-learn.db and media/) and restores that archive
// `count` times (default three) in one child process, each on a worker thread of a pool as the host
// runs its commands, and prints each restore's peak and what the process holds after it against
// what it held before it.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backup/preview.h"
#include "backup/restore.h"
#include "backup/write_backup_snapshot.h"
#include "collection.h"
#include "common/work_queue.h"
#include "database/open_database_connection.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kTargetRatio = 3.0;
constexpr double kTargetPreviewRatio = 1.0;
constexpr double kTargetPeakMiB = 1024.0;
// What a finished restore may leave held beyond what the process held before it.
constexpr double kTargetHeldGrowthMiB = 100.0;

struct Installation {
  fs::path root;
  fs::path database() const { return root / "tavori-learn.db"; }
  fs::path media() const { return root / "media"; }
  fs::path covers() const { return root / "deck-covers"; }
  tz::backup::RestoreRequest request(const fs::path& archive) const {
    return {archive.string(), database().string(), media().string(), covers().string(), "2026-12-14T12:00:00.000Z"};
  }
};

template <class Action>
double seconds_of(Action&& action) {
  auto start = Clock::now();
  action();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Peak resident size of a child process, in MiB.
double run_process(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  rusage usage{};
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 || wait4(pid, &status, 0, &usage) < 0 ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(2);
  }
  return usage.ru_maxrss / 1024.0;
}

Installation empty_installation(const fs::path& root) {
  fs::remove_all(root);
  fs::create_directories(root);
  Installation installation{root};
  tz::testing::create_database(installation.database());
  return installation;
}

// Seconds spent in each step of one restore, read at the restore's hooks.
struct Steps {
  double validation = 0, safety_and_staging = 0, rows = 0, activation = 0, commit = 0;
  // Parts of the commit of a restore of all decks: the new file's own commit and sync, its rename
  // onto the live one, and what follows.
  double file_commit_and_sync = 0, replacement = 0, completion = 0;
};

double restore_with_steps(const Installation& target, const fs::path& archive, Steps& steps) {
  auto start = Clock::now();
  auto mark = start;
  auto lap = [&mark] {
    auto now = Clock::now();
    double seconds = std::chrono::duration<double>(now - mark).count();
    mark = now;
    return seconds;
  };
  tz::backup::RestoreHooks hooks;
  hooks.after_validation = [&] { steps.validation = lap(); };
  hooks.after_staging = [&] { steps.safety_and_staging = lap(); };
  hooks.before_activation_step = [&](const tz::backup::StagedRestore&, int step) {
    if (step == 1) steps.rows = lap();
  };
  hooks.before_commit = [&](tz::db::Connection&) { steps.activation = lap(); };
  hooks.at_replacement_step = [&](tz::backup::ReplacementStep step) {
    if (step == tz::backup::ReplacementStep::file_synced) steps.file_commit_and_sync = lap();
    if (step == tz::backup::ReplacementStep::live_replaced) steps.replacement = lap();
  };
  tz::backup::restore_backup(target.request(archive), hooks);
  steps.completion = lap();
  steps.commit = steps.file_commit_and_sync + steps.replacement + steps.completion;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The statements of `list`, as (name, SQL) pairs.
std::vector<std::pair<std::string, std::string>> named_sql(tz::db::Connection& connection, std::string_view list) {
  std::vector<std::pair<std::string, std::string>> objects;
  tz::db::Statement statement = connection.prepare(list);
  while (statement.step()) objects.emplace_back(statement.text("name"), statement.text("sql"));
  return objects;
}

// The floor of any restore that writes this schema: the same rows copied by SQL alone from the collection's
// database into an empty installation's, in one transaction with the restore's connection settings and, like
// the restore, with the secondary indexes and the derived card facts built once after the rows.
double sql_copy_seconds(const fs::path& source_database, const fs::path& root) {
  Installation target = empty_installation(root);
  return seconds_of([&] {
    // One step copies a whole table, longer than a command's step may take on the large collection.
    const tz::StatementBounds unbounded{nullptr, tz::kNoStepLimit};
    tz::db::Connection connection = tz::open_database_connection(target.database().string(), unbounded);
    connection.exec("PRAGMA cache_size = -393216");
    connection.exec("PRAGMA synchronous = FULL");
    // By the name the source's own connection opened it under: a connection opens files only through such names.
    tz::db::Connection source = tz::open_database_connection(source_database.string(), unbounded);
    tz::db::Statement attach = connection.prepare("ATTACH DATABASE ?1 AS source");
    attach.bind(1, std::string_view(sqlite3_db_filename(source.handle(), "main"))).run();
    tz::db::Transaction transaction(connection);
    const auto indexes = named_sql(
        connection,
        "SELECT m.name, m.sql FROM main.sqlite_master m JOIN pragma_index_list(m.tbl_name) l ON l.name = m.name "
        "WHERE m.type = 'index' AND l.origin = 'c' AND l.\"unique\" = 0 AND m.sql IS NOT NULL");
    const auto triggers = named_sql(connection,
                                    "SELECT name, sql FROM main.sqlite_master WHERE type = 'trigger' AND "
                                    "name GLOB 'trg_card_review_facts_*'");
    for (const auto& index : indexes) connection.exec("DROP INDEX main.\"" + index.first + "\"");
    for (const auto& trigger : triggers) connection.exec("DROP TRIGGER main.\"" + trigger.first + "\"");
    static constexpr std::string_view kTables[] = {"subject_areas", "decks",      "card_notes", "cards",
                                                   "reviews",       "card_media", "note_media"};
    for (std::string_view table : kTables) {
      connection.exec("INSERT INTO main." + std::string(table) + " SELECT * FROM source." + std::string(table));
    }
    for (const auto& index : indexes) connection.exec(index.second);
    connection.exec("INSERT INTO main.card_review_facts SELECT * FROM main.card_review_facts_source");
    for (const auto& trigger : triggers) connection.exec(trigger.second);
    transaction.commit();
  });
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

const char* verdict(bool met) { return met ? "pass" : "MISS"; }

std::string load_average() {
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  char line[128] = {};
  if (file != nullptr) {
    if (std::fgets(line, sizeof line, file) == nullptr) line[0] = 0;
    std::fclose(file);
  }
  return line;
}

int drive(const tz::bench::CollectionSize& size, const fs::path& collection, int runs) {
  std::printf("load average at the start: %s", load_average().c_str());
  tz::testing::TempDir dir;
  Installation source{dir / "source"};
  if (collection.empty()) {
    std::printf("generating %d notes, %d cards, %d reviews, %d images of 1 MiB...\n", size.notes,
                size.notes * size.cards_per_note, size.notes * size.cards_per_note * size.reviews_per_card,
                size.images);
    tz::bench::generate_collection(source.database(), source.media(), source.covers(), size);
  } else {
    source.root = collection;
  }
  const fs::path archive = dir / "collection.tavori";
  // The export that makes the archive, in a child process of its own, so its peak memory is its own too.
  const double export_peak_mib =
      run_process({fs::read_symlink("/proc/self/exe").string(), "--export", source.root.string(), archive.string()});
  const fs::path unzip_folder = dir / "unzipped";
  run_process({"unzip", "-q", "-o", archive.string(), "-d", unzip_folder.string()});  // warms the page cache

  std::vector<double> unzip_seconds, restore_seconds, preview_seconds, sql_seconds;
  Steps steps;
  for (int run = 0; run < runs; ++run) {
    fs::remove_all(unzip_folder);
    unzip_seconds.push_back(seconds_of([&] {
      run_process({"unzip", "-q", archive.string(), "-d", unzip_folder.string()});
    }));
    preview_seconds.push_back(seconds_of([&] { tz::backup::preview_backup(archive.string()); }));
    Installation target = empty_installation(dir / "target");
    restore_seconds.push_back(restore_with_steps(target, archive, steps));
    fs::remove_all(dir / "target");  // with its safety backup
    sql_seconds.push_back(sql_copy_seconds(source.database(), dir / "copy"));
    fs::remove_all(dir / "copy");
  }
  // One more restore in a child process of its own, whose peak memory is the restore's alone.
  const double peak_mib = run_process(
      {fs::read_symlink("/proc/self/exe").string(), "--restore", archive.string(), (dir / "child").string()});
  fs::remove_all(dir / "child");
  fs::remove_all(unzip_folder / "media");

  const double ratio = median(restore_seconds) / median(unzip_seconds);
  const double preview_ratio = median(preview_seconds) / median(unzip_seconds);
  std::printf("archive %.1f MiB, data.json %.1f MiB\n", fs::file_size(archive) / 1048576.0,
              fs::file_size(unzip_folder / "data.json") / 1048576.0);
  std::printf("peak memory of the export that wrote it (child process): %.1f MiB, target <= %.0f: %s\n",
              export_peak_mib, kTargetPeakMiB, verdict(export_peak_mib <= kTargetPeakMiB));
  std::printf(
      "steps of the last restore: validation %.3f s, safety backup and staging %.3f s, rows (with their indexes, "
      "derived rows and checks) %.3f s, activation %.3f s, commit %.3f s (the new file's commit and sync %.3f s, "
      "its rename onto the live one %.3f s, completion %.3f s)\n",
      steps.validation, steps.safety_and_staging, steps.rows, steps.activation, steps.commit,
      steps.file_commit_and_sync, steps.replacement, steps.completion);
  std::printf(
      "wall time (median of %d): restore into an empty installation %.3f s, unzip -q %.3f s, ratio %.2f, "
      "target <= %.1f: %s\n",
      runs, median(restore_seconds), median(unzip_seconds), ratio, kTargetRatio, verdict(ratio <= kTargetRatio));
  std::printf(
      "SQL alone, the same rows copied into an empty installation (median of %d): %.3f s, ratio %.2f to unzip -q\n",
      runs, median(sql_seconds), median(sql_seconds) / median(unzip_seconds));
  std::printf("preview (median of %d): %.3f s, ratio %.2f to unzip -q, target <= %.1f: %s\n", runs,
              median(preview_seconds), preview_ratio, kTargetPreviewRatio,
              verdict(preview_ratio <= kTargetPreviewRatio));
  std::printf("peak memory of one restore into an empty installation (child process): %.1f MiB, target <= %.0f: %s\n",
              peak_mib, kTargetPeakMiB, verdict(peak_mib <= kTargetPeakMiB));
  std::printf("load average at the end: %s", load_average().c_str());
  return ratio <= kTargetRatio && preview_ratio <= kTargetPreviewRatio && peak_mib <= kTargetPeakMiB &&
                 export_peak_mib <= kTargetPeakMiB
             ? 0
             : 1;
}

// A line of /proc/self/status ("VmRSS", "VmHWM") in MiB.
double status_mib(std::string_view key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0 && line.size() > key.size() && line[key.size()] == ':') {
      return std::stod(line.substr(key.size() + 1)) / 1024.0;
    }
  }
  return 0;
}

// Starts the process's peak resident size again from what it holds now.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace

// Child mode "--restores <archive> <folder> <count>": that many restores, one after another, each on
// one of the threads of a pool as large as the host's, into the same installation.
int restores_in_child(const fs::path& archive, const fs::path& root, int count) {
  const Installation target = empty_installation(root);
  tz::WorkQueue<> workers(std::max<std::size_t>(4, std::thread::hardware_concurrency()));
  bool met = true;
  for (int restore = 1; restore <= count; ++restore) {
    const double before = status_mib("VmRSS");
    reset_peak();
    std::promise<void> done;
    workers.post([&](tz::NoContext&) {
      try {
        tz::backup::restore_backup(target.request(archive));
        done.set_value();
      } catch (...) {
        done.set_exception(std::current_exception());
      }
    });
    done.get_future().get();
    const double peak = status_mib("VmHWM");
    const double held = status_mib("VmRSS");
    const bool restore_met = peak <= kTargetPeakMiB && held <= before + kTargetHeldGrowthMiB;
    met = met && restore_met;
    std::printf(
        "restore %d of %d in one process: held before %.1f MiB, peak %.1f MiB (target <= %.0f), held after "
        "%.1f MiB (target <= before + %.0f): %s\n",
        restore, count, before, peak, kTargetPeakMiB, held, kTargetHeldGrowthMiB, verdict(restore_met));
    std::fflush(stdout);
    // The safety backups beside the database are not part of what is measured.
    for (const auto& entry : fs::directory_iterator(root)) {
      if (entry.path().extension() == ".tavori") fs::remove(entry.path());
    }
  }
  return met ? 0 : 1;
}

// "--memory-across-restores <installation> [count]": exports the installation in a child process, then
// restores the archive `count` times in another.
int memory_across_restores(const fs::path& installation, int count) {
  std::printf("load average at the start: %s", load_average().c_str());
  tz::testing::TempDir dir;
  const fs::path archive = dir / "collection.tavori";
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  run_process({self, "--export", installation.string(), archive.string()});
  std::printf("archive %.1f MiB\n", fs::file_size(archive) / 1048576.0);
  std::fflush(stdout);
  std::vector<std::string> arguments{self, "--restores", archive.string(), (dir / "target").string(),
                                     std::to_string(count)};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) < 0 ||
      !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    std::fprintf(stderr, "the restores failed\n");
    return 2;
  }
  std::printf("load average at the end: %s", load_average().c_str());
  return WEXITSTATUS(status);
}

// Child mode "--restore <archive> <folder>": one restore into a new empty installation.
int restore_in_child(const fs::path& archive, const fs::path& root) {
  tz::backup::restore_backup(empty_installation(root).request(archive));
  return 0;
}

// Child mode "--export <installation> <archive>": one export of all decks.
int export_in_child(const fs::path& root, const fs::path& archive) {
  Installation source{root};
  tz::backup::write_backup_snapshot(source.database().string(), source.media().string(), source.covers().string(),
                                    archive.string(), "2026-12-14T10:00:00.000Z", std::nullopt);
  return 0;
}

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "--restore") return restore_in_child(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--export") return export_in_child(argv[2], argv[3]);
    if (argc == 5 && std::string(argv[1]) == "--restores")
      return restores_in_child(argv[2], argv[3], std::stoi(argv[4]));
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--memory-across-restores") {
      return memory_across_restores(argv[2], argc == 4 ? std::stoi(argv[3]) : 3);
    }
    const tz::bench::BenchRequest request = tz::bench::bench_request_from_arguments(argc, argv);
    return drive(request.size, request.collection, request.runs);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
}
