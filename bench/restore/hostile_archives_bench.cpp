// Peak memory of the preview and of the restore of archives made to hurt: small files that inflate
// to huge values. Each preview and each restore runs in a child process of its own, so its peak is
// its own; the target is at most 1 GiB whatever the archive holds. Exit code 1 when one is missed.
//
//   bench-hostile-archives [--gib N]   (N GiB per huge value, default 1)

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backup/backup_samples.h"
#include "backup/preview.h"
#include "backup/raw_zip_builder.h"
#include "backup/restore.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"

// Passed to posix_spawnp so each child runs with this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using tz::backup::BackupData;
using tz::backup::LoadedBackup;

// Compared with each child's peak resident size in MiB, so 1024.0 is 1 GiB.
constexpr double kTargetPeakMiB = 1024.0;
// write_hostile splits the serialized data at every occurrence of this text, so it must appear
// only where a mark put it.
constexpr std::string_view kMarker = "@@HUGE@@";
// The fill leaves the generator in chunks of at most this size, so it is never held whole; a 1 GiB
// fill comes out as 64 chunks of 16 MiB.
constexpr std::size_t kPiece = 16 * 1024 * 1024;

// One archive: the sample backup with markers in some texts, each marker replaced in data.json by
// `around` + `fill_size` bytes of `fill` + `after`.
struct HostileArchive {
  std::string name;
  // Writes kMarker into the loaded sample; it may also add records, and then it must set the
  // manifest counts to match.
  std::function<void(LoadedBackup&)> mark;
  // Appended to the text before each marker, ahead of the fill, so the fill can land in a new
  // member or a number instead of the marked string.
  std::string around;
  char fill;
  // Emitted after each fill; when empty, a single space is emitted instead.
  std::string after;
  std::uint64_t fill_size;
};

struct ChildRun {
  double peak_mib = 0;
  bool refused = false;
};

// Arguments are taken by value because argv needs non-const pointers into strings that outlive the
// spawn. A spawn or wait failure, a death by signal, or an exit code above 1 ends the whole bench
// with exit code 2.
ChildRun run_child(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  rusage usage{};
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 || wait4(pid, &status, 0, &usage) < 0 ||
      !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    std::fprintf(stderr, "%s %s failed\n", argv[0], argv[1]);
    std::exit(2);
  }
  // On Linux ru_maxrss is in KiB, so dividing by 1024 gives MiB; exit code 1 marks a refusal.
  return {usage.ru_maxrss / 1024.0, WEXITSTATUS(status) == 1};
}

fs::path write_hostile(const HostileArchive& hostile, const fs::path& path) {
  LoadedBackup backup = tz::backup::samples::valid_backup();
  hostile.mark(backup);
  const std::string text = tz::backup::serialize_data(backup.data);
  std::vector<std::string_view> parts;
  // Splits the text around each marker, so n markers give n+1 parts; "a@@HUGE@@b" gives "a" and
  // "b".
  for (std::size_t at = 0;;) {
    std::size_t marker = text.find(kMarker, at);
    parts.push_back(std::string_view(text).substr(at, marker == std::string::npos ? marker : marker - at));
    if (marker == std::string::npos) break;
    at = marker + kMarker.size();
  }
  std::size_t part = 0;
  std::uint64_t filled = 0;
  bool in_fill = false;
  // Alternates between the parts and the fills. An empty return is kept for the end alone, so
  // other empty pieces become a single space.
  auto next = [&]() -> std::string {
    if (in_fill) {
      if (filled < hostile.fill_size) {
        const std::uint64_t count = std::min<std::uint64_t>(kPiece, hostile.fill_size - filled);
        filled += count;
        return std::string(count, hostile.fill);
      }
      in_fill = false;
      return hostile.after.empty() ? std::string(" ") : hostile.after;
    }
    if (part == parts.size()) return {};
    std::string piece(parts[part++]);
    // Only parts other than the last were followed by a marker, so only they are followed by
    // `around` and a fill.
    if (part < parts.size()) {
      piece += hostile.around;
      in_fill = true;
      filled = 0;
    }
    return piece.empty() ? std::string(" ") : piece;
  };
  tz::testing::RawZipBuilder zip;
  zip.add("manifest.json", tz::backup::serialize_manifest(backup.manifest));
  zip.add(tz::testing::predeflated_entry("data.json", next));
  for (const auto& [name, bytes] : tz::backup::samples::valid_backup_images()) zip.add(name, bytes);
  return zip.write(path);
}

std::vector<HostileArchive> hostile_archives(std::uint64_t huge) {
  // Turns an accessor that returns a reference to a string field into a mark that sets that field
  // to the marker.
  auto marked = [](auto member) { return [member](LoadedBackup& b) { member(b.data) = std::string(kMarker); }; };
  return {
      {"one card text of the given size", marked([](BackupData& d) -> std::string& { return d.cards[1].front; }), "",
       'x', "", huge},
      {"a member no record knows, in a card", marked([](BackupData& d) -> std::string& { return d.cards[1].front; }),
       "ok\", \"unknown\": \"", 'x', "", huge},
      {"a number of that many digits, in a card",
       marked([](BackupData& d) -> std::string& { return d.cards[1].front; }), "ok\", \"unknown\": 1", '1',
       ", \"more\": \"", huge},
      {"an identifier of the given size", marked([](BackupData& d) -> std::string& { return d.reviews[0].id; }), "",
       'r', "", huge},
      {"a deck description of the given size",
       marked([](BackupData& d) -> std::string& { return d.decks[1].description; }), "", 'x', "", huge},
      {"24 deck descriptions of 31 MiB each (under the value limit)",
       [](LoadedBackup& b) {
         // 24 copies of the second deck with distinct ids, each taking a 31 MiB fill: 744 MiB in
         // all, though no single value reaches the limit.
         for (int i = 0; i < 24; ++i) {
           auto deck = b.data.decks[1];
           deck.id = "many-" + std::to_string(i);
           deck.description = std::string(kMarker);
           b.data.decks.push_back(deck);
         }
         // Keeps the manifest's count in step with the added records.
         b.manifest.counts.deck_count = b.data.decks.size();
       },
       "", 'x', "", 31ull * 1024 * 1024},
      {"16 note contents of 31 MiB each (under the value limit)",
       [](LoadedBackup& b) {
         for (int i = 0; i < 16; ++i) {
           auto note = b.data.notes[0];
           note.id = "many-" + std::to_string(i);
           // content_json holds JSON, so the marker is quoted to keep the fill inside a JSON
           // string.
           note.content_json = "\"" + std::string(kMarker) + "\"";
           b.data.notes.push_back(note);
         }
         b.manifest.counts.note_count = b.data.notes.size();
       },
       "", 'x', "", 31ull * 1024 * 1024},
  };
}

int drive(std::uint64_t gib) {
  tz::testing::TempDir dir;
  // The children are this same binary, started in its child modes.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  bool all_met = true;
  int index = 0;
  // gib becomes bytes; 1 gives 1073741824.
  for (const HostileArchive& hostile : hostile_archives(gib * 1024 * 1024 * 1024)) {
    const fs::path archive = write_hostile(hostile, dir / ("hostile-" + std::to_string(index++) + ".tavori"));
    const ChildRun preview = run_child({self, "--preview", archive.string()});
    const ChildRun restore = run_child({self, "--restore", archive.string(), (dir / "installation").string()});
    // A refusal still counts as met when its peak stays under the target.
    const bool met = preview.peak_mib <= kTargetPeakMiB && restore.peak_mib <= kTargetPeakMiB;
    all_met = all_met && met;
    std::printf("%-60s archive %8.2f MiB  preview %7.1f MiB (%s)  restore %7.1f MiB (%s)  %s\n", hostile.name.c_str(),
                fs::file_size(archive) / 1048576.0, preview.peak_mib, preview.refused ? "refused" : "accepted",
                restore.peak_mib, restore.refused ? "refused" : "restored", met ? "met" : "MISSED");
    // Each archive is removed before the next one is written, so at most one sits on disk.
    fs::remove(archive);
  }
  std::printf("target: peak memory of each preview and restore <= %.0f MiB\n", kTargetPeakMiB);
  return all_met ? 0 : 1;
}

// Child modes: exit code 0 when the archive was accepted, 1 when it was refused (the message on stderr).
int preview_in_child(const std::string& archive) {
  // The preview's result is dropped; only whether it throws CommandError matters. Any other
  // exception reaches main, exits 2, and run_child then stops the bench.
  try {
    tz::backup::preview_backup(archive);
    return 0;
  } catch (const tz::CommandError& error) {
    std::fprintf(stderr, "  preview: %.160s\n", error.what());
    return 1;
  }
}

int restore_in_child(const std::string& archive, const fs::path& root) {
  // Each restore starts from an empty folder holding a fresh schema database.
  fs::remove_all(root);
  fs::create_directories(root);
  tz::testing::create_database(root / "tavori-learn.db");
  try {
    tz::backup::restore_backup({archive, (root / "tavori-learn.db").string(), (root / "media").string(),
                                (root / "deck-covers").string(), "2026-12-14T12:00:00.000Z"});
    return 0;
  } catch (const tz::CommandError& error) {
    std::fprintf(stderr, "  restore: %.160s\n", error.what());
    return 1;
  }
}

}  // namespace

// The argument count and the first argument pick a child mode; anything else runs the bench.
int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string(argv[1]) == "--preview") return preview_in_child(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "--restore") return restore_in_child(argv[2], argv[3]);
    std::uint64_t gib = 1;
    // A value that is not a number makes stoull throw, which the catch below turns into exit code
    // 2.
    if (argc == 3 && std::string(argv[1]) == "--gib") gib = std::stoull(argv[2]);
    return drive(gib);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
}
