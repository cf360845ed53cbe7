#include "shell/command_paths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <system_error>

#include "backup/restore_journal.h"
#include "common/command_error.h"
#include "common/json.h"
#include "common/mount_check.h"
#include "common/open_beneath.h"
#include "common/read_file.h"
#include "common/unicode_trim.h"
#include "ipc/ipc_request.h"

namespace tz::shell {
namespace fs = std::filesystem;
namespace {

constexpr const char* kDatabaseName = "tavori-learn.db";
constexpr std::size_t kMaxBootstrapBytes = 1 << 20;
constexpr const char* kHoldsMount =
    "ist oder enthält einen Einhängepunkt eines anderen Dateisystems, den kein Befehl liest oder verändert";
// The names beside a database that belong to it: its side files, a restore's new file and journal,
// the move back's copy.
constexpr std::array<std::string_view, 7> kDatabaseCompanions = {
    "", "-wal", "-shm", "-journal", ".restore-new", ".restore-journal", ".before-restore.bak"};
constexpr std::string_view kSafetyBackupPrefix = "tavori-learn-before-restore-";

// The form the path service gives: normalised, without a trailing separator.
fs::path plain(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

DataLocation location_under(const fs::path& root) {
  return {plain(root / kDatabaseName), plain(root / "media"), plain(root / "deck-covers")};
}

}  // namespace

CommandPaths::CommandPaths(const AppFolders& folders, const FsScope& scope) : folders_(folders), scope_(scope) {}

DataLocation CommandPaths::default_location() const {
  return {plain(fs::path(folders_.config) / kDatabaseName), plain(fs::path(folders_.local_data) / "media"),
          plain(fs::path(folders_.local_data) / "deck-covers")};
}

// Read as the page saved it: a non-blank string, used as stored.
std::optional<fs::path> CommandPaths::saved_root() const {
  std::string text;
  if (read_regular_file(fs::path(folders_.data) / kBootstrapStore, text, kMaxBootstrapBytes)) return std::nullopt;
  Json store;
  try {
    store = parse_ipc_arguments(text);
  } catch (const DecodeError&) {
    return std::nullopt;
  }
  if (!store.contains("dataRoot") || !store["dataRoot"].is_string()) return std::nullopt;
  std::string root = store["dataRoot"].get<std::string>();
  if (is_blank(root)) return std::nullopt;
  return fs::path(root);
}

std::optional<DataLocation> CommandPaths::saved_location() const {
  auto root = saved_root();
  if (!root || !root->is_absolute()) return std::nullopt;
  DataLocation custom = location_under(*root);
  try {
    scope_.resolve(custom.database.string(), Reach::look);
  } catch (const CommandError&) {
    return std::nullopt;
  }
  return custom;
}

DataLocation CommandPaths::current_location() const {
  if (auto custom = saved_location()) {
    try {
      if (scope_.resolve(custom->database.string(), Reach::look).exists()) return *custom;
    } catch (const CommandError&) {
    }
  }
  return default_location();
}

DataLocation CommandPaths::location_of(const fs::path& database) const {
  DataLocation standard = default_location();
  std::error_code ignored;
  if (fs::weakly_canonical(plain(database), ignored) == fs::weakly_canonical(standard.database, ignored))
    return standard;
  if (database.filename() == kDatabaseName) return location_under(database.parent_path());
  return {};
}

namespace {

// The scope's refusal names the path; a command's names the argument too.
[[noreturn]] void refuse_path(std::string_view key, const std::string& path, const std::string& why) {
  throw CommandError(std::string(kRefused) + std::string(key) + " " + path + " " + why);
}

[[noreturn]] void refuse_argument(std::string_view key, const CommandError& refusal) {
  std::string_view text = refusal.what();
  if (!text.starts_with(kRefused)) throw refusal;
  text.remove_prefix(kRefused.size());
  throw CommandError(std::string(kRefused) + std::string(key) + " " + std::string(text));
}

}  // namespace

std::string CommandPaths::resolve(std::string_view key, const std::string& path, PathRole role) const {
  refuse_nul(path);
  // Where the kernel finds the entry beneath its root; the command then uses that place.
  auto resolved = [&](Reach reach, bool granted_only = false) -> std::string {
    try {
      ScopedEntry entry = scope_.resolve(path, reach, granted_only);
      if (reach == Reach::look && !entry.exists()) return path;
      return entry.real_path().string();
    } catch (const CommandError& refusal) {
      refuse_argument(key, refusal);
    }
  };
  // Compared as written: the page builds these paths with the path service from the same folders.
  auto expect = [&](std::initializer_list<std::optional<fs::path>> wanted, const char* what, const char* location) {
    for (const auto& place : wanted) {
      if (place && plain(path) == *place) return resolved(Reach::write);
    }
    refuse_path(key, path,
                std::string("ist nicht ") + what + " des " + location + " (" + (*wanted.begin())->string() + ")");
  };
  // A path the scope allows reaches the command's own message: an empty one, or the saved root's
  // database when it went missing.
  auto saved = saved_location();
  auto saved_part = [&](fs::path DataLocation::*part) -> std::optional<fs::path> {
    if (!saved) return std::nullopt;
    return (*saved).*part;
  };
  switch (role) {
    case PathRole::data_database:
      if (path.empty()) return path;
      return expect({current_location().database, saved_part(&DataLocation::database)}, "die Datenbank",
                    "aktuellen Speicherorts");
    case PathRole::data_card_media:
      return expect({current_location().card_media, saved_part(&DataLocation::card_media)}, "der Kartenbilder-Ordner",
                    "aktuellen Speicherorts");
    case PathRole::data_deck_covers:
      return expect({current_location().deck_covers, saved_part(&DataLocation::deck_covers)}, "der Deckbilder-Ordner",
                    "aktuellen Speicherorts");
    case PathRole::default_database:
      return expect({default_location().database}, "die Datenbank", "Standard-Speicherorts");
    case PathRole::default_card_media:
      return expect({default_location().card_media}, "der Kartenbilder-Ordner", "Standard-Speicherorts");
    case PathRole::default_deck_covers:
      return expect({default_location().deck_covers}, "der Deckbilder-Ordner", "Standard-Speicherorts");
    case PathRole::new_data_root:
      return resolved(Reach::write, true);
    case PathRole::chosen_source:
      return resolved(Reach::look);
    case PathRole::chosen_target:
      return resolved(Reach::write);
  }
  refuse_path(key, path, "hat eine unbekannte Rolle");
}

namespace {

bool names_folder(PathRole role) {
  switch (role) {
    case PathRole::data_card_media:
    case PathRole::data_deck_covers:
    case PathRole::default_card_media:
    case PathRole::default_deck_covers:
    case PathRole::new_data_root:
      return true;
    default:
      return false;
  }
}

bool names_database(PathRole role) { return role == PathRole::data_database || role == PathRole::default_database; }

}  // namespace

// A folder is resolved like a write to its name, so that a command can also replace it, and the folder
// itself is opened there without following a link: a link put in its place since leads nowhere.
OpenedPath CommandPaths::open_folder(std::string_view key, const std::string& path, PathRole role) const {
  if (role == PathRole::new_data_root)
    make_missing_parents(path, "TAVORI Zirer-Zielordner konnte nicht erstellt werden", true);
  resolve(key, path, role);  // the role's own check, which compares the path as written
  OpenedPath opened;
  try {
    ScopedEntry entry = scope_.resolve(path, Reach::write, role == PathRole::new_data_root);
    opened = {entry.real_path().string(), {}, std::move(entry.folder), std::move(entry.name)};
  } catch (const CommandError& refusal) {
    refuse_argument(key, refusal);
  }
  std::error_code missing_or_no_folder;
  if (opened.folder.valid()) opened.entry = open_folder_at(opened.folder, opened.name, missing_or_no_folder);
  // What a command reads, sets aside, merges into or removes below an image folder is the app's own,
  // never a folder of someone else's mounted there.
  if (opened.entry.valid()) {
    std::error_code error = same_mount(opened.folder, opened.entry);
    if (!error) error = tree_on_one_mount(opened.entry);
    if (error.value() == EXDEV) refuse_path(key, path, kHoldsMount);
    if (error) throw CommandError("Ordner konnte nicht geprüft werden: " + path, error);
  }
  return opened;
}

// A database file is resolved like a write to its name, and the folder that holds it is kept: the
// command's connection opens the file beneath it, so a folder put in its place since leads nowhere.
OpenedPath CommandPaths::open_database(std::string_view key, const std::string& path, PathRole role) const {
  std::string checked = resolve(key, path, role);
  if (checked.empty()) return {std::move(checked), {}, {}};
  OpenedPath opened;
  try {
    ScopedEntry entry = scope_.resolve(path, Reach::write);
    opened = {entry.real_path().string(), {}, std::move(entry.folder), std::move(entry.name)};
  } catch (const CommandError& refusal) {
    refuse_argument(key, refusal);
  }
  // Whoever opens the database next finishes what a failed restore left, not only the page's next open.
  if (role == PathRole::data_database && finish_restore_ && opened.folder.valid() &&
      backup::restore_journal_waits(opened.folder, opened.path))
    finish_restore_(opened.path);
  return opened;
}

// The folders a target needs are made before it is resolved, each beneath the one before it and only
// below a folder of the scope (a granted one for a new data root); a path outside is left to the
// resolution's own refusal.
void CommandPaths::make_missing_parents(const std::string& path, std::string_view failed, bool granted_only) const {
  const fs::path parent = fs::path(path).lexically_normal().parent_path();
  if (parent.empty() || parent == fs::path(path)) return;
  try {
    fs::path existing = parent;
    while (!scope_.resolve(existing.string(), Reach::look, granted_only).exists()) {
      if (existing == existing.parent_path()) return;
      existing = existing.parent_path();
    }
    if (existing == parent) return;
  } catch (const CommandError&) {
    return;
  }
  try {
    scope_.create_folders(parent.string(), true);
  } catch (const CommandError& error) {
    throw CommandError(failed, error);
  }
}

void CommandPaths::made(const OpenedPath& target) const {
  if (target.name.empty()) return;
  if (target.folder.valid()) return scope_.note_made(target.folder, target.name);
  // Picked in a folder that was not there: the command made it at the path, links refused.
  std::error_code error;
  FileDescriptor folder = open_without_links(fs::path(target.path).parent_path().string(), O_PATH | O_DIRECTORY, error);
  if (!error) scope_.note_made(folder, target.name);
}

OpenedPath CommandPaths::open(std::string_view key, const std::string& path, PathRole role) const {
  if (names_folder(role)) return open_folder(key, path, role);
  if (names_database(role)) return open_database(key, path, role);
  if (role != PathRole::chosen_source && role != PathRole::chosen_target) return {resolve(key, path, role), {}, {}};
  refuse_nul(path);
  if (role == PathRole::chosen_target)
    make_missing_parents(path, "Backup-Zielordner konnte nicht erstellt werden", false);
  OpenedPath target;
  try {
    ScopedEntry entry = scope_.resolve(path, role == PathRole::chosen_source ? Reach::look : Reach::write);
    // A source the check did not find stays unopened: the command fails rather than look the name up again.
    if (role == PathRole::chosen_source) {
      if (!entry.exists()) return {path, {}, {}};
      std::string real = entry.real_path().string();
      return {std::move(real), std::move(entry.target), {}};
    }
    std::string real = entry.real_path().string();
    target = {std::move(real), {}, std::move(entry.folder), std::move(entry.name)};
  } catch (const CommandError& refusal) {
    refuse_argument(key, refusal);
  }
  if (target.folder.valid() && is_own_file(target.folder, target.name, true))
    refuse_path(key, path, std::string(kOwnFileRefusal));
  return target;
}

namespace {

std::optional<FileIdentity> identity_at(const fs::path& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

std::optional<FileIdentity> identity_at(const FileDescriptor& folder, const std::string& name) {
  struct stat info {};
  if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

bool contains(const std::vector<FileIdentity>& identities, const std::optional<FileIdentity>& identity) {
  return identity && std::find(identities.begin(), identities.end(), *identity) != identities.end();
}

// Whether `folder` is one of `folders` or lies below one, climbing by "..", not by name.
bool lies_in_any(const FileDescriptor& folder, const std::vector<FileIdentity>& folders) {
  FileDescriptor here = duplicate(folder);
  for (int depth = 0; here.valid() && depth < 4096; ++depth) {
    FileIdentity identity;
    if (identity_of(here, identity)) return false;
    if (contains(folders, identity)) return true;
    FileDescriptor parent(::openat(here.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    FileIdentity above;
    if (!parent.valid() || identity_of(parent, above) || above == identity) return false;
    here = std::move(parent);
  }
  return false;
}

}  // namespace

// Known by what they are, not by how a path names them: a link, a second name or a folder reached
// another way leads to the same device and inode.
bool CommandPaths::is_own_file(const FileDescriptor& folder, const std::string& name, bool with_images) const {
  std::vector<DataLocation> locations = {default_location(), current_location()};
  if (auto saved = saved_location()) locations.push_back(*saved);
  std::vector<FileIdentity> image_folders;
  std::vector<FileIdentity> files;
  std::optional<FileIdentity> here;
  FileIdentity folder_identity;
  if (!identity_of(folder, folder_identity)) here = folder_identity;
  const std::optional<FileIdentity> target = identity_at(folder, name);
  for (const DataLocation& location : locations) {
    for (const fs::path* images : {&location.card_media, &location.deck_covers}) {
      if (auto identity = identity_at(*images)) image_folders.push_back(*identity);
    }
    const std::string database = location.database.filename().string();
    const bool beside_database = here && identity_at(location.database.parent_path()) == here;
    for (std::string_view companion : kDatabaseCompanions) {
      const std::string own = database + std::string(companion);
      if (beside_database && name == own) return true;
      if (auto identity = identity_at(location.database.parent_path() / own)) files.push_back(*identity);
    }
    if (beside_database && name.starts_with(kSafetyBackupPrefix)) return true;
  }
  if (contains(files, target)) return true;
  if (!with_images) return false;
  return contains(image_folders, target) || lies_in_any(folder, image_folders);
}

}  // namespace tz::shell
