#include "commands/storage_location.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "commands/unconfirmed_root.h"
#include "common/atomic_replace.h"
#include "common/command_error.h"
#include "common/durable.h"
#include "common/file_copy.h"
#include "common/folder_copy.h"
#include "common/lies_inside.h"
#include "common/open_beneath.h"
#include "common/pending_temporaries.h"
#include "common/remove_tree.h"

namespace tz {
namespace fs = std::filesystem;

namespace {

constexpr const char* kDatabaseName = "tavori-learn.db";
constexpr const char* kBackupName = "tavori-learn.db.before-restore.bak";

// The two image folders a move copies from: the links in them may lead only into these.
struct SourceImageFolders {
  fs::path media;
  fs::path covers;
};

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

// An image folder a move copies from: its path, which messages name, and a name that reaches the
// folder the path check opened (the path where none was opened); none when the check found no folder.
struct ImageSource {
  fs::path path;
  std::string reached;
  bool absent = false;

  // Where a file the copy reached lies, for messages.
  fs::path shown(const fs::path& source) const {
    return reached == path.string() ? source : path / source.lexically_relative(reached);
  }
};

// A folder the check found missing stays missing for the move; what it found in its place that is no
// folder (a link put there since too) is never followed.
ImageSource image_source(const OpenedPath& folder) {
  if (!folder.folder.valid() || folder.entry.valid()) return {folder.path, folder.source_name()};
  struct stat info {};
  if (::fstatat(folder.folder.get(), folder.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
    return {folder.path, folder.path, true};
  throw CommandError("Quellordner konnte nicht gelesen werden", std::make_error_code(std::errc::not_a_directory));
}

using CopyFile = std::error_code (*)(const FileDescriptor& source, const FileDescriptor& folder,
                                     const std::string& name);

// The user knows the folder they chose, not the hidden one a migration builds it in.
using ShownTarget = std::function<fs::path(const fs::path& target)>;

fs::path as_written(const fs::path& target) { return target; }

// Only a source that does not exist is nothing to copy; a source that cannot be looked at is a
// failure, or a migration would report success and leave every image behind. Links are followed
// only while they stay in the two source image folders: the copy lands where the page can read it.
FolderCopyPolicy storage_policy(CopyFile copy, const SourceImageFolders& sources, const ImageSource& source,
                                ShownTarget shown = as_written) {
  return {
      .source = FolderCopyPolicy::Source::missing_is_empty,
      .follow_links = true,
      .link_scope = {sources.media, sources.covers},
      .link_outside = "Die Verknüpfung führt aus den Bildordnern hinaus.",
      .link_refused = [source, shown](
                          const fs::path& from, const fs::path& target,
                          std::string_view cause) { copy_failed(source.shown(from), shown(target), cause); },
      .create_failed = "Zielordner konnte nicht erstellt werden",
      .source_failed = "Quellordner konnte nicht gelesen werden",
      .entry_failed = "Dateieintrag konnte nicht gelesen werden",
      .copy_entry =
          [copy, source, shown](const FolderEntry& entry) {
            // Only a regular file is copied: a FIFO, socket or device fails.
            std::error_code error =
                entry.file.valid() ? copy(entry.file, entry.target_folder, entry.name) : entry.unreadable;
            if (error) copy_failed(source.shown(entry.source), shown(entry.target), error);
          },
  };
}

// Copies the source's tree into `target` (created with its parents); a missing source copies nothing.
void copy_source(const ImageSource& source, const fs::path& target, const FolderCopyPolicy& policy) {
  if (!source.absent) return copy_folder(source.reached, target, policy);
  std::error_code error;
  fs::create_directories(target, error);
  if (error) throw CommandError(policy.create_failed, error);
}

// The folder that holds `place`, and its name there: the folder the path check opened, else the
// parent opened by its path (made when missing, as the copy would). Throws CommandError with `failed`.
FileDescriptor holding_folder(const OpenedPath& place, std::string& name, std::string_view failed) {
  std::error_code error;
  FileDescriptor folder;
  if (place.folder.valid()) {
    name = place.name;
    folder = duplicate(place.folder);
    if (!folder.valid()) error = last_system_error();
  } else {
    folder = open_holding_folder(place.path, name, error);
  }
  if (error) throw CommandError(failed, error);
  return folder;
}

PendingTemporary record_pending(const fs::path& path, TemporaryKind kind, std::string_view failed) {
  std::error_code error;
  PendingTemporary pending(path, kind, error);
  if (error) throw CommandError(failed, error);
  return pending;
}

// A database file a move reads or replaces, reached by its name beneath the folder that holds it.
struct DatabaseEntry {
  fs::path path;  // for messages
  FileDescriptor folder;
  std::string name;
};

// Beneath the folder the path check opened, else the parent opened by its path (none when that fails).
DatabaseEntry existing_database_entry(const OpenedPath& database) {
  DatabaseEntry entry{database.path, {}, database.name};
  if (database.folder.valid()) {
    entry.folder = duplicate(database.folder);
    return entry;
  }
  std::error_code missing;
  entry.folder = find_holding_folder(database.path, entry.name, missing);
  return entry;
}

// The file `name` in `folder` open for reading: a link put at the name is not followed, a FIFO does not block.
FileDescriptor open_file_at(const FileDescriptor& folder, const std::string& name) {
  if (!folder.valid()) return errno = ENOENT, FileDescriptor();
  return FileDescriptor(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

// The database a move copies, opened once: `missing` and its path when nothing is there.
FileDescriptor open_source_database(const OpenedPath& database, std::string_view missing, std::string_view failed) {
  const DatabaseEntry entry = existing_database_entry(database);
  FileDescriptor file = open_file_at(entry.folder, entry.name);
  if (file.valid()) return file;
  if (errno == ENOENT || errno == ENOTDIR) throw CommandError(std::string(missing) + entry.path.string());
  throw CommandError(failed, last_system_error());
}

// Removes database + "-wal" and database + "-shm" beneath the folder; never fails.
void remove_sidecars_at(const FileDescriptor& folder, const std::string& database) {
  for (const char* suffix : {"-wal", "-shm"}) ::unlinkat(folder.get(), (database + suffix).c_str(), 0);
}

// A new file is synced with the whole tree once the merge is done; one that replaces a file before its
// rename, so a power loss cannot trade that file for a torn one. The merged folder's record covers the
// copies' temporary names.
std::error_code merge_copy(const FileDescriptor& source, const FileDescriptor& folder, const std::string& name) {
  struct stat existing {};
  const bool replaces = ::fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  return replace_with_copy(source, folder, name, {.durable = replaces, .recorded = false});
}

// The default folders only gain files: the database there may name any file they hold. Merged
// beneath the folder that holds the target; returns the target folder.
FileDescriptor merge_image_folder(const ImageSource& source, const OpenedPath& target,
                                  const SourceImageFolders& sources) {
  constexpr std::string_view kTargetFailed = "Zielordner konnte nicht erstellt werden";
  // A kill, or a sibling that could not be removed, leaves a copy behind: the next start removes it.
  PendingTemporary pending = record_pending(target.path, TemporaryKind::copies_into_folder, kTargetFailed);
  std::string name;
  FileDescriptor parent = holding_folder(target, name, kTargetFailed);
  std::error_code error;
  FileDescriptor folder = make_folder_at(parent, name, error);
  if (error) throw CommandError(kTargetFailed, error);
  pending.identify(folder);
  const std::string reached = reaching_name(folder, target.path);
  auto shown = [&](const fs::path& file) { return fs::path(target.path) / file.lexically_relative(reached); };
  copy_source(source, reached, storage_policy(merge_copy, sources, source, shown));
  pending.forget();
  return folder;
}

}  // namespace

void copy_dir_recursive(const fs::path& source, const fs::path& target) {
  copy_folder(source, target, storage_policy(copy_file_contents, {source, source}, {source, source.string()}));
}

void migrate_storage_files(const fs::path& source_database, const fs::path& source_media, const fs::path& source_covers,
                           const fs::path& target_root) {
  migrate_storage_files(OpenedPath{source_database.string()}, OpenedPath{source_media.string()},
                        OpenedPath{source_covers.string()}, OpenedPath{target_root.string()});
}

void migrate_storage_files(const OpenedPath& database, const OpenedPath& media, const OpenedPath& covers,
                           const OpenedPath& target) {
  const fs::path source_media = media.path, source_covers = covers.path, target_root = target.path;
  const FileDescriptor database_file =
      open_source_database(database, "Quelldatenbank wurde nicht gefunden: ", "Datenbank konnte nicht kopiert werden");
  const fs::path source_database = database.path;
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
  // It is built and renamed beneath the folder the check opened, so that it lands where that folder is.
  constexpr std::string_view kRootFailed = "TAVORI Zirer-Zielordner konnte nicht erstellt werden";
  const fs::path partial = partial_root(target_root);
  PendingTemporary pending = record_pending(partial, TemporaryKind::folder, kRootFailed);
  std::string root_name;
  const FileDescriptor parent = holding_folder(target, root_name, kRootFailed);
  const std::string partial_name = partial.filename().string();
  error = remove_tree_at(parent, partial_name);
  if (error == std::errc::no_such_file_or_directory) error.clear();
  FileDescriptor built_folder;
  if (!error) built_folder = make_folder_at(parent, partial_name, error);
  if (error) throw CommandError(kRootFailed, error);
  pending.identify(built_folder);
  const fs::path built = reaching_name(built_folder, partial.string());
  try {
    error = copy_file_contents(database_file, built_folder, kDatabaseName);
    if (error) throw CommandError("Datenbank konnte nicht kopiert werden", error);
    auto shown = [&](const fs::path& file) { return target_root / file.lexically_relative(built); };
    const ImageSource media_source = image_source(media), cover_source = image_source(covers);
    const SourceImageFolders sources{media_source.reached, cover_source.reached};
    copy_source(media_source, built / "media", storage_policy(copy_file_contents, sources, media_source, shown));
    copy_source(cover_source, built / "deck-covers", storage_policy(copy_file_contents, sources, cover_source, shown));
    // The page saves the new root once this returns: the copy must be on disk before that.
    error = sync_tree(built);
    if (error) throw CommandError(kRootFailed, error);
    record_unconfirmed_root(target_root, built_folder);
    if (::renameat(parent.get(), partial_name.c_str(), parent.get(), root_name.c_str()) != 0) {
      error = last_system_error();
      drop_unconfirmed_root(target_root);
      throw CommandError(kRootFailed, error);
    }
    sync_folder(parent);  // the root is in place; only durability is at stake
  } catch (const CommandError&) {
    remove_tree_at(parent, partial_name);
    throw;
  }
}

void restore_storage_files(const fs::path& source_database, const fs::path& source_media, const fs::path& source_covers,
                           const fs::path& target_database, const fs::path& target_media,
                           const fs::path& target_covers) {
  restore_storage_files(OpenedPath{source_database.string()}, OpenedPath{source_media.string()},
                        OpenedPath{source_covers.string()}, OpenedPath{target_database.string()},
                        OpenedPath{target_media.string()}, OpenedPath{target_covers.string()});
}

namespace {

// A database copied whole into a file of its own in the folder, which takes the place of the target's
// name only when published: until then nothing at the name has changed.
using StagedDatabase = std::optional<ReplacementFile>;

void stage_database_copy(const FileDescriptor& source, const fs::path& shown_source, const DatabaseEntry& target,
                         std::string_view failed, StagedDatabase& staged) {
  mode_t mode = 0;
  std::error_code error = regular_file_mode(source, mode);
  if (error == std::errc::invalid_argument) throw CommandError(failed, shown_source.string() + " ist keine Datei");
  if (!error) staged.emplace(target.folder, target.name, ReplaceOptions{.mode = mode}, error);
  if (!error) error = copy_file_bytes(source, staged->get());
  if (error) throw CommandError(failed, error);
}

// Only a file, a link or nothing may lie at a database's name; a folder there is never replaced.
void refuse_folder_at(const DatabaseEntry& target, std::string_view failed) {
  struct stat existing {};
  if (::fstatat(target.folder.get(), target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISDIR(existing.st_mode))
    throw CommandError(failed, std::make_error_code(std::errc::invalid_argument));
}

// The old log and index belong to the file being replaced: read with the new one they would corrupt it.
void publish_database(StagedDatabase& staged, const DatabaseEntry& target, std::string_view failed) {
  remove_sidecars_at(target.folder, target.name);
  if (std::error_code error = staged->publish()) throw CommandError(failed, error);
}

// The default database is replaced beneath the folder that holds it in one rename, and only after the
// new one is whole and the old one kept: a kill at any moment leaves a default database. Only a file
// there is kept as the way back; a link put at its name is replaced and never followed.
void replace_default_database(const FileDescriptor& source, const fs::path& source_path,
                              const OpenedPath& target_database) {
  const fs::path folder = fs::path(target_database.path).parent_path();
  if (folder.empty() || folder == target_database.path)
    throw CommandError("Zielpfad hat keinen übergeordneten Ordner.");
  DatabaseEntry target{target_database.path, {}, {}};
  target.folder = holding_folder(target_database, target.name, "Zielordner konnte nicht erstellt werden");
  StagedDatabase staged;
  stage_database_copy(source, source_path, target, "Neue Datenbank konnte nicht vorbereitet werden", staged);

  struct stat existing {};
  if (::fstatat(target.folder.get(), target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(existing.st_mode)) {
    const FileDescriptor old_file = open_file_at(target.folder, target.name);
    // The kept copy replaces an older one whole, so a kill never leaves a torn way back.
    std::error_code error =
        old_file.valid() ? replace_with_copy(old_file, target.folder, kBackupName, {}) : last_system_error();
    if (error) throw CommandError("Sicherung der bisherigen Standard-Datenbank fehlgeschlagen", error);
  }
  publish_database(staged, target, "Neue Standard-Datenbank konnte nicht aktiviert werden");
}

}  // namespace

void restore_storage_files(const OpenedPath& source_database, const OpenedPath& source_media,
                           const OpenedPath& source_covers, const OpenedPath& target_database,
                           const OpenedPath& target_media, const OpenedPath& target_covers) {
  const FileDescriptor source = open_source_database(
      source_database, "Aktuelle Datenbank wurde nicht gefunden: ", "Neue Datenbank konnte nicht vorbereitet werden");
  const ImageSource media_source = image_source(source_media), cover_source = image_source(source_covers);
  const SourceImageFolders sources{media_source.reached, cover_source.reached};
  const FileDescriptor media = merge_image_folder(media_source, target_media, sources);
  const FileDescriptor covers = merge_image_folder(cover_source, target_covers, sources);
  // The page saves the default places once this returns: the images must be on disk before that.
  for (const auto& [folder, path] : {std::pair{&media, &target_media.path}, std::pair{&covers, &target_covers.path}}) {
    if (std::error_code error = sync_tree(reaching_name(*folder, *path)))
      throw CommandError("Zielordner konnte nicht erstellt werden", error);
  }
  replace_default_database(source, source_database.path, target_database);
}

void rollback_default_database(const fs::path& target_database) {
  rollback_default_database(OpenedPath{target_database.string()});
}

void rollback_default_database(const OpenedPath& target_database) {
  if (fs::path(target_database.path).parent_path().empty()) return;
  constexpr std::string_view kFailed = "Datenbank-Backup konnte nicht wiederhergestellt werden";
  const DatabaseEntry target = existing_database_entry(target_database);
  const FileDescriptor backup = open_file_at(target.folder, kBackupName);
  if (!backup.valid() && errno == ENOENT) return;
  const fs::path backup_path = fs::path(target_database.path).parent_path() / kBackupName;
  if (!backup.valid()) throw CommandError(in_context(kFailed, backup_path.string()), last_system_error());
  refuse_folder_at(target, kFailed);
  // The database in place stays until the kept copy has been read whole.
  StagedDatabase staged;
  stage_database_copy(backup, backup_path, target, kFailed, staged);
  publish_database(staged, target, kFailed);
}

}  // namespace tz
