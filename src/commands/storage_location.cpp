#include "commands/storage_location.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>

#include "commands/unconfirmed_root.h"
#include "common/command_error.h"
#include "common/durable.h"
#include "common/file_copy.h"
#include "common/folder_copy.h"
#include "common/lies_inside.h"
#include "common/pending_temporaries.h"

namespace tz {
namespace fs = std::filesystem;

namespace {

constexpr const char* kDatabaseName = "tavori-learn.db";
constexpr const char* kStagingName = "tavori-learn.db.restore.tmp";
constexpr const char* kBackupName = "tavori-learn.db.before-restore.bak";

// The two image folders a move copies from: the links in them may lead only into these.
struct SourceImageFolders {
  fs::path media;
  fs::path covers;
};

// Existence with links followed; an error while looking counts as absent.
bool exists_followed(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::status(path, ignored));
}

// A file (not a folder) at the path, links followed.
bool file_at(const fs::path& path) {
  std::error_code ignored;
  auto status = fs::status(path, ignored);
  return fs::exists(status) && !fs::is_directory(status);
}

// Where a migration builds the new root before it takes the root's name in one rename.
fs::path partial_root(const fs::path& target_root) {
  fs::path root = target_root.lexically_normal();
  if (!root.has_filename()) root = root.parent_path();
  return root.parent_path() / ("." + root.filename().string() + ".partial");
}

// Compared with links and dot segments resolved.
bool resolved_inside(const fs::path& path, const fs::path& folder) {
  if (folder.empty()) return false;
  std::error_code error;
  fs::path resolved_path = fs::weakly_canonical(path, error);
  if (error) return false;
  fs::path resolved_folder = fs::weakly_canonical(folder, error);
  return !error && lies_inside(resolved_path, resolved_folder);
}

[[noreturn]] void copy_failed(const fs::path& source, const fs::path& shown_target, std::string_view cause) {
  throw CommandError(in_context("Datei konnte nicht kopiert werden", source.string() + " -> " + shown_target.string()),
                     cause);
}

[[noreturn]] void copy_failed(const fs::path& source, const fs::path& shown_target, std::error_code error) {
  copy_failed(source, shown_target, error.message());
}

void copy_file_entry(const fs::path& source, const fs::path& target, fs::file_status) {
  if (std::error_code error = copy_file_contents(source, target)) copy_failed(source, target, error);
}

// The default folders only gain files: the database there may name any file they hold.
void merge_file_entry(const fs::path& source, const fs::path& target, fs::file_status) {
  if (std::error_code error = replace_with_copy(source, target)) copy_failed(source, target, error);
}

// The user knows the folder they chose, not the hidden one a migration builds it in.
using ShownTarget = std::function<fs::path(const fs::path& target)>;

// Only a source that does not exist is nothing to copy; a source that cannot be looked at is a
// failure, or a migration would report success and leave every image behind. Links are followed
// only while they stay in the two source image folders: the copy lands where the page can read it.
FolderCopyPolicy storage_policy(
    decltype(FolderCopyPolicy::copy_entry) copy_entry, const SourceImageFolders& sources,
    ShownTarget shown = [](const fs::path& target) { return target; }) {
  return {
      .source = FolderCopyPolicy::Source::missing_is_empty,
      .follow_links = true,
      .link_scope = {sources.media, sources.covers},
      .link_outside = "Die Verknüpfung führt aus den Bildordnern hinaus.",
      .link_refused = [shown = std::move(shown)](const fs::path& source, const fs::path& target,
                                                 std::string_view cause) { copy_failed(source, shown(target), cause); },
      .create_failed = "Zielordner konnte nicht erstellt werden",
      .source_failed = "Quellordner konnte nicht gelesen werden",
      .entry_failed = "Dateieintrag konnte nicht gelesen werden",
      .copy_entry = std::move(copy_entry),
  };
}

PendingTemporary record_pending(const fs::path& path, TemporaryKind kind, std::string_view failed) {
  std::error_code error;
  PendingTemporary pending(path, kind, error);
  if (error) throw CommandError(failed, error);
  return pending;
}

void merge_image_folder(const fs::path& source, const fs::path& target, const SourceImageFolders& sources) {
  // A kill, or a sibling that could not be removed, leaves a copy behind: the next start removes it.
  PendingTemporary pending =
      record_pending(target, TemporaryKind::copies_into_folder, "Zielordner konnte nicht erstellt werden");
  copy_folder(source, target, storage_policy(merge_file_entry, sources));
  pending.forget();
}

}  // namespace

void copy_dir_recursive(const fs::path& source, const fs::path& target) {
  copy_folder(source, target, storage_policy(copy_file_entry, {source, source}));
}

void merge_dir_recursive(const fs::path& source, const fs::path& target) {
  merge_image_folder(source, target, {source, source});
}

void remove_sqlite_sidecars(const fs::path& database) {
  std::error_code ignored;
  fs::remove(fs::path(database.native() + "-wal"), ignored);
  fs::remove(fs::path(database.native() + "-shm"), ignored);
}

void migrate_storage_files(const fs::path& source_database, const fs::path& source_media, const fs::path& source_covers,
                           const fs::path& target_root) {
  if (!exists_followed(source_database)) {
    throw CommandError("Quelldatenbank wurde nicht gefunden: " + source_database.string());
  }
  std::error_code error;
  if (fs::symlink_status(target_root, error).type() != fs::file_type::not_found && !error) {
    // A copy an earlier move left unused is no folder of the user's; the data in use never goes.
    if (lies_inside(source_database, target_root) || !remove_unconfirmed_root(target_root))
      throw CommandError("Der Zielordner existiert bereits: " + target_root.string());
  }
  // The copy would otherwise feed on itself until the paths grow too long.
  if (resolved_inside(target_root, source_media) || resolved_inside(target_root, source_covers)) {
    throw CommandError("Der Zielordner liegt innerhalb eines Quellordners: " + target_root.string());
  }

  // Built under another name and renamed at the end: a migration killed half way leaves nothing at
  // the target that would refuse the retry, and the retry removes what it left.
  const fs::path partial = partial_root(target_root);
  PendingTemporary pending =
      record_pending(partial, TemporaryKind::folder, "TAVORI Zirer-Zielordner konnte nicht erstellt werden");
  fs::remove_all(partial, error);
  if (!error) fs::create_directories(partial, error);
  if (error) throw CommandError("TAVORI Zirer-Zielordner konnte nicht erstellt werden", error);
  try {
    error = copy_file_contents(source_database, partial / kDatabaseName);
    if (error) throw CommandError("Datenbank konnte nicht kopiert werden", error);
    auto shown = [&](const fs::path& target) { return target_root / target.lexically_relative(partial); };
    auto copy_into_partial = [&](const fs::path& source, const fs::path& target, fs::file_status) {
      if (std::error_code error = copy_file_contents(source, target)) copy_failed(source, shown(target), error);
    };
    const SourceImageFolders sources{source_media, source_covers};
    copy_folder(source_media, partial / "media", storage_policy(copy_into_partial, sources, shown));
    copy_folder(source_covers, partial / "deck-covers", storage_policy(copy_into_partial, sources, shown));
    // The page saves the new root once this returns: the copy must be on disk before that.
    error = sync_tree(partial);
    if (error) throw CommandError("TAVORI Zirer-Zielordner konnte nicht erstellt werden", error);
    record_unconfirmed_root(target_root);
    fs::rename(partial, target_root, error);
    if (error) {
      drop_unconfirmed_root(target_root);
      throw CommandError("TAVORI Zirer-Zielordner konnte nicht erstellt werden", error);
    }
    sync_parent_folder(target_root);  // the root is in place; only durability is at stake
  } catch (const CommandError&) {
    std::error_code ignored;
    fs::remove_all(partial, ignored);
    throw;
  }
}

void restore_storage_files(const fs::path& source_database, const fs::path& source_media, const fs::path& source_covers,
                           const fs::path& target_database, const fs::path& target_media,
                           const fs::path& target_covers) {
  if (!exists_followed(source_database)) {
    throw CommandError("Aktuelle Datenbank wurde nicht gefunden: " + source_database.string());
  }
  const SourceImageFolders sources{source_media, source_covers};
  merge_image_folder(source_media, target_media, sources);
  merge_image_folder(source_covers, target_covers, sources);
  // The page saves the default places once this returns: the images must be on disk before that.
  for (const fs::path& folder : {target_media, target_covers}) {
    if (std::error_code error = exists_followed(folder) ? sync_tree(folder) : std::error_code{})
      throw CommandError("Zielordner konnte nicht erstellt werden", error);
  }

  const fs::path folder = target_database.parent_path();
  if (folder.empty() || folder == target_database) throw CommandError("Zielpfad hat keinen übergeordneten Ordner.");
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw CommandError("Zielordner konnte nicht erstellt werden", error);

  const fs::path staging = folder / kStagingName;
  const fs::path backup = folder / kBackupName;
  PendingTemporary pending =
      record_pending(staging, TemporaryKind::file, "Neue Datenbank konnte nicht vorbereitet werden");
  std::error_code ignored;
  fs::remove(staging, ignored);  // a leftover of an earlier failed run
  error = copy_file_contents(source_database, staging);
  if (!error) error = sync_path(staging);
  if (error) throw CommandError("Neue Datenbank konnte nicht vorbereitet werden", error);

  bool wrote_backup = false;
  if (file_at(target_database)) {
    error = copy_file_contents(target_database, backup);
    // The kept copy is the way back once the old file is gone.
    if (!error) error = sync_path(backup);
    if (!error) error = sync_parent_folder(backup);
    if (error) throw CommandError("Sicherung der bisherigen Standard-Datenbank fehlgeschlagen", error);
    wrote_backup = true;
    fs::remove(target_database, error);
    if (error) throw CommandError("Alte Standard-Datenbank konnte nicht ersetzt werden", error);
  }
  remove_sqlite_sidecars(target_database);

  fs::rename(staging, target_database, error);
  if (!error) {
    sync_parent_folder(target_database);  // the database is in place; only durability is at stake
    return;
  }
  // Only the copy this run made is the database that was just removed; an older one stays unused.
  if (wrote_backup) copy_file_contents(backup, target_database);
  fs::remove(staging, ignored);
  throw CommandError("Neue Standard-Datenbank konnte nicht aktiviert werden", error);
}

void rollback_default_database(const fs::path& target_database) {
  const fs::path folder = target_database.parent_path();
  if (folder.empty()) return;
  const fs::path backup = folder / kBackupName;
  if (!exists_followed(backup)) return;

  std::error_code error;
  if (file_at(target_database)) {
    fs::remove(target_database, error);
    if (error) throw CommandError("Fehler beim Rollback der Datenbank", error);
  }
  remove_sqlite_sidecars(target_database);
  error = copy_file_contents(backup, target_database);
  if (error) throw CommandError("Datenbank-Backup konnte nicht wiederhergestellt werden", error);
}

}  // namespace tz
