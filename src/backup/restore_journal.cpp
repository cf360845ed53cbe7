#include "backup/restore_journal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

#include "backup/restore_staging.h"
#include "common/atomic_replace.h"
#include "common/command_error.h"
#include "common/durable.h"
#include "common/file_descriptor.h"
#include "common/folder_listing.h"
#include "common/json.h"
#include "common/open_beneath.h"
#include "common/read_file.h"
#include "common/remove_tree.h"
#include "database/database_file.h"

namespace tz::backup {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kCommitTable = kRestoreCommitTable;
constexpr std::string_view kFinishFailed = "Unterbrochene Wiederherstellung konnte nicht abgeschlossen werden";
constexpr std::string_view kStagingPrefix = "tavori-learn-restore-";
constexpr std::string_view kSafetyTemporaryPrefix = ".tavori-learn-before-restore-";
constexpr std::string_view kSafetyTemporarySuffix = ".tmp";
// A journal holds a token and two paths.
constexpr std::size_t kJournalLimit = 64 * 1024;

// Written beside and renamed into place: the journal is whole or absent. Synced with its folder,
// since the next start after a power loss relies on it once a live folder has been set aside. Locked
// before it takes its name, and `in_use` keeps the lock: a lock dies with its process, so a journal
// nobody holds is one whose restore has ended, by a failure or a kill.
std::error_code write_locked_journal(const FileDescriptor& folder, const std::string& name, const std::string& text,
                                     std::shared_ptr<const FileDescriptor>& in_use) {
  std::error_code error;
  ReplacementFile file(folder, name, {.mode = 0600, .durable = true}, error);
  if (error) return error;
  if ((error = write_all(file.get(), text))) return error;
  if (::flock(file.get(), LOCK_EX) != 0) return last_system_error();
  auto held = std::make_shared<FileDescriptor>(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
  if (!held->valid()) return last_system_error();
  if ((error = file.publish())) return error;
  in_use = std::move(held);
  return sync_folder(folder);
}

// Another open of the file, in this process too, sees a running restore's lock.
bool journal_in_use(const FileDescriptor& journal) {
  if (::flock(journal.get(), LOCK_SH | LOCK_NB) == 0) return ::flock(journal.get(), LOCK_UN), false;
  return errno == EWOULDBLOCK;
}

// A link there is removed itself; an entry already gone counts as removed.
std::error_code remove_file_at(const FileDescriptor& folder, const std::string& name) {
  if (::unlinkat(folder.get(), name.c_str(), 0) == 0 || errno == ENOENT) return {};
  return last_system_error();
}

std::string fresh_token() {
  std::random_device device;
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    auto [end, ec] = std::to_chars(part, part + 8, device(), 16);
    token.append(part, end);
  }
  return token;
}

// Only a certain "not there" counts as absent.
bool entry_present(const FileDescriptor& folder, const std::string& name) {
  struct stat info {};
  return ::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

bool entry_present(const LiveFolder& folder) { return entry_present(*folder.parent, folder.name); }

// A link in its place is removed itself, never followed; one already gone counts as removed.
std::error_code remove_entry(const LiveFolder& entry) {
  const std::error_code error = remove_tree_at(*entry.parent, entry.name);
  return error == std::errc::no_such_file_or_directory ? std::error_code() : error;
}

void remove_tree(const LiveFolder& entry) {
  if (auto error = remove_entry(entry)) throw CommandError(in_context(kFinishFailed, entry.path.string()), error);
}

// The live folder as the caller holds it, or at `path`, its holding folder opened once; none for an
// empty path.
LiveFolder held_live_folder(const std::optional<LiveFolder>& held, const fs::path& path) {
  if (held && held->parent) return *held;
  if (path.empty()) return {};
  try {
    return live_folder_at(path);
  } catch (const CommandError& error) {
    throw CommandError(kFinishFailed, error);
  }
}

// Only a regular file can be a journal a restore wrote: a link, a FIFO or a device planted at its
// name is none, and is neither followed nor waited on.
std::optional<std::string> read_journal_text(const FileDescriptor& folder, const fs::path& database) {
  FileDescriptor file(
      ::openat(folder.get(), restore_journal_name(database).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  std::string text;
  const std::error_code error = read_regular_file(file, text, kJournalLimit);
  if (error == std::errc::invalid_argument) return std::nullopt;
  if (error) throw CommandError(kFinishFailed, "unlesbares Journal " + restore_journal_path(database).string());
  return text;
}

std::optional<RestoreJournal> read_journal(const std::shared_ptr<const FileDescriptor>& folder,
                                           const fs::path& database, const fs::path& live_media,
                                           const fs::path& live_covers, const HeldRestoreFolders& held) {
  std::optional<std::string> text = read_journal_text(*folder, database);
  if (!text) return std::nullopt;
  Json json = Json::parse(*text, nullptr, false);
  if (!json.is_object() || !json.contains("token") || !json["token"].is_string()) {
    throw CommandError(kFinishFailed, "unlesbares Journal " + restore_journal_path(database).string());
  }
  RestoreJournal journal;
  journal.database = database;
  journal.database_folder = folder;
  journal.token = json["token"].get<std::string>();
  journal.live_media = held_live_folder(held.live_media, live_media);
  journal.live_covers = held_live_folder(held.live_covers, live_covers);
  journal.media_existed = json.value("mediaExisted", false);
  journal.covers_existed = json.value("coversExisted", false);
  return journal;
}

bool commit_recorded(db::Connection& connection, const RestoreJournal& journal) {
  db::Statement table = connection.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  table.bind(1, kCommitTable);
  if (!table.step()) return false;
  db::Statement token = connection.prepare("SELECT 1 FROM " + std::string(kCommitTable) + " WHERE token = ?1");
  token.bind(1, journal.token);
  return token.step();
}

// Puts a live folder back the way the committed (or uncommitted) rows expect it.
void settle_folder(const LiveFolder& live, bool existed, bool committed) {
  if (!live.parent) return;
  const LiveFolder aside = set_aside_folder(live);
  if (committed) return remove_tree(aside);
  if (entry_present(aside)) {
    remove_tree(live);
    const int parent = live.parent->get();
    if (::renameat(parent, aside.name.c_str(), parent, live.name.c_str()) != 0) {
      const std::error_code error = last_system_error();
      throw CommandError(in_context(kFinishFailed, live.path.string()), error);
    }
    return;
  }
  // Never set aside: either still the original, or created by the activation.
  if (!existed) remove_tree(live);
}

void drop_commit_record(db::Connection& connection) {
  connection.exec("DROP TABLE IF EXISTS " + std::string(kCommitTable));
}

bool process_gone(std::string_view name) {
  name.remove_prefix(kStagingPrefix.size());
  int pid = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (ec != std::errc() || end == name.data() + name.size() || *end != '-' || pid <= 0) return false;
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

void remove_staging_leftovers() noexcept {
  std::error_code error;
  fs::path temp = restore_staging_parent(error);
  if (error) return;
  for (fs::directory_iterator it(temp, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name.starts_with(kStagingPrefix) && process_gone(name)) fs::remove_all(it->path(), error), error.clear();
  }
}

// Leftovers no running restore can still use, those beside the database removed beneath its folder.
void remove_leftovers(const FileDescriptor& folder, const fs::path& database) noexcept {
  remove_staging_leftovers();
  // A new database that never took the live one's place.
  remove_file_at(folder, fresh_database_name(database));
  remove_file_at(folder, fresh_database_name(database) + "-journal");
  std::vector<ListedEntry> entries;
  if (list_folder(folder, entries)) return;
  // Partial safety backups, and a journal whose writing was cut off between its link and its rename:
  // the restore it began had not changed a live folder yet.
  const std::string journal_temporary = "." + restore_journal_name(database) + ".";
  for (const ListedEntry& entry : entries) {
    if ((entry.name.starts_with(kSafetyTemporaryPrefix) && entry.name.ends_with(kSafetyTemporarySuffix)) ||
        (entry.name.starts_with(journal_temporary) && is_temporary_sibling_name(entry.name)))
      remove_file_at(folder, entry.name);
  }
}

// A link or another file put at the new file's name is never renamed onto the live one.
std::error_code still_names(const FileDescriptor& folder, const std::string& name, const FileIdentity& identity) {
  struct stat info {};
  if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return last_system_error();
  if (S_ISLNK(info.st_mode)) return std::make_error_code(std::errc::too_many_symbolic_link_levels);
  if (FileIdentity{info.st_dev, info.st_ino} != identity) return std::error_code(ESTALE, std::generic_category());
  return {};
}

// Folds the log into the file and removes it with its index; SQLite refuses while another
// connection has the file open.
void leave_write_ahead_mode(db::Connection& live, const fs::path& database) {
  // Folds the whole log into the file in one step.
  const db::Connection::BulkStatements bulk(live);
  db::Statement mode = live.prepare("PRAGMA journal_mode = DELETE");
  if (!mode.step() || mode.text("journal_mode") != "delete") {
    throw CommandError("Datenbank ist noch in Benutzung: " + database.string());
  }
}

}  // namespace

fs::path restore_journal_path(const fs::path& database) { return database.string() + ".restore-journal"; }

fs::path fresh_database_path(const fs::path& database) { return database.string() + ".restore-new"; }

std::string restore_journal_name(const fs::path& database) { return database.filename().string() + ".restore-journal"; }

std::string fresh_database_name(const fs::path& database) { return database.filename().string() + ".restore-new"; }

std::shared_ptr<const FileDescriptor> open_database_folder(const fs::path& database, std::error_code& error) {
  FileDescriptor folder = open_without_links(database.parent_path().string(), O_PATH | O_DIRECTORY, error);
  if (error) return nullptr;
  return std::make_shared<const FileDescriptor>(std::move(folder));
}

fs::path set_aside_path(const fs::path& live_folder) {
  fs::path folder = live_folder.lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();
  return folder.string() + ".before-restore";
}

LiveFolder set_aside_folder(const LiveFolder& live_folder) {
  return {set_aside_path(live_folder.path), live_folder.parent, live_folder.name + ".before-restore"};
}

RestoreJournal begin_restore_journal(std::shared_ptr<const FileDescriptor> database_folder, const fs::path& database,
                                     const LiveFolder& live_media, const LiveFolder& live_covers, bool media_existed,
                                     bool covers_existed) {
  RestoreJournal journal{
      database, std::move(database_folder), live_media, live_covers, media_existed, covers_existed, fresh_token()};
  Json json = {{"token", journal.token},
               {"media", live_media.path.string()},
               {"covers", live_covers.path.string()},
               {"mediaExisted", media_existed},
               {"coversExisted", covers_existed}};
  if (auto error =
          write_locked_journal(*journal.database_folder, restore_journal_name(database), json.dump(), journal.in_use)) {
    throw CommandError("Restore-Journal konnte nicht geschrieben werden", error);
  }
  return journal;
}

bool restore_journal_waits(const FileDescriptor& database_folder, const fs::path& database) {
  FileDescriptor file(::openat(database_folder.get(), restore_journal_name(database).c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return file.valid() && !journal_in_use(file);
}

void record_restore_commit(db::Connection& connection, const RestoreJournal& journal) {
  connection.exec("CREATE TABLE IF NOT EXISTS " + std::string(kCommitTable) + " (token TEXT NOT NULL)");
  connection.prepare("INSERT INTO " + std::string(kCommitTable) + " (token) VALUES (?1)").bind(1, journal.token).run();
}

bool replace_live_database(db::Connection& live, const FileDescriptor& folder, const std::string& fresh,
                           const FileIdentity& fresh_identity, const fs::path& database,
                           const std::function<void(int step)>& step) {
  leave_write_ahead_mode(live, database);
  // Nobody reads or writes the old file from here until it is gone.
  live.exec("BEGIN EXCLUSIVE");
  if (step) step(1);
  const std::string name = database.filename().string();
  std::error_code error = still_names(folder, fresh, fresh_identity);
  if (!error && ::renameat(folder.get(), fresh.c_str(), folder.get(), name.c_str()) != 0) error = last_system_error();
  if (error) {
    live.exec("ROLLBACK");
    throw CommandError("Datenbankdatei konnte nicht ersetzt werden", error);
  }
  // Committed: nothing from here may undo the files.
  if (step) step(2);
  const bool durable = !sync_folder(folder);
  try {
    live.exec("ROLLBACK");
  } catch (const db::SqlError&) {
    // the lock ends with the connection
  }
  return durable;
}

void complete_restore_journal(db::Connection& connection, const RestoreJournal& journal) noexcept {
  try {
    settle_folder(journal.live_media, journal.media_existed, true);
    settle_folder(journal.live_covers, journal.covers_existed, true);
    drop_commit_record(connection);
  } catch (const std::exception&) {
    return;  // the journal stays and the next open finishes the work
  }
  remove_file_at(*journal.database_folder, restore_journal_name(journal.database));
}

void abandon_restore_journal(const RestoreJournal& journal) noexcept {
  for (const LiveFolder* live : {&journal.live_media, &journal.live_covers}) {
    if (live->parent && remove_entry(set_aside_folder(*live))) return;
  }
  remove_file_at(*journal.database_folder, restore_journal_name(journal.database));
}

void set_aside_live_folder(const LiveFolder& live_folder) {
  if (!entry_present(live_folder)) return;
  const LiveFolder aside = set_aside_folder(live_folder);
  const int parent = live_folder.parent->get();
  // A stale one, from no restore that could still need it, goes first.
  std::error_code error = entry_present(aside) ? remove_tree_at(*aside.parent, aside.name) : std::error_code();
  if (!error && ::renameat(parent, live_folder.name.c_str(), parent, aside.name.c_str()) != 0)
    error = last_system_error();
  if (error) throw CommandError("Ordner konnte nicht entfernt werden", error);
}

void finish_interrupted_restore(const std::string& database_path, const fs::path& live_media,
                                const fs::path& live_covers, StatementBounds bounds, const HeldRestoreFolders& held) {
  fs::path database = database_path;
  std::shared_ptr<const FileDescriptor> database_folder = held.database_folder;
  if (!database_folder || !database_folder->valid()) {
    std::error_code error;
    database_folder = open_database_folder(database, error);
    // No folder holds no journal and nothing left beside a database.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
      return remove_staging_leftovers();
    }
    if (error) throw CommandError(kFinishFailed, error);
  }
  const std::string name = database.filename().string();
  {
    FileDescriptor held(::openat(database_folder->get(), restore_journal_name(database).c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // A restore still runs: its journal and what lies beside the database are its own.
    if (held.valid() && journal_in_use(held)) return;
  }
  std::optional<RestoreJournal> journal = read_journal(database_folder, database, live_media, live_covers, held);
  if (journal) {
    try {
      std::optional<db::Connection> connection;
      if (entry_present(*database_folder, name)) {
        std::error_code unreachable;
        db::DatabaseFile file = db::DatabaseFile::in(*database_folder, name, unreachable);
        // Unopened, the commit could not be told from none: nothing is settled until it can be read.
        if (unreachable) throw CommandError(kFinishFailed, unreachable);
        connection.emplace(file.open(SQLITE_OPEN_READWRITE));
        connection->bound_statements(bounds);
        connection->apply_standard_settings();
      }
      bool committed = connection && commit_recorded(*connection, *journal);
      settle_folder(journal->live_media, journal->media_existed, committed);
      settle_folder(journal->live_covers, journal->covers_existed, committed);
      if (connection) drop_commit_record(*connection);
    } catch (const db::SqlError& error) {
      throw CommandError(kFinishFailed, error);
    }
    if (auto error = remove_file_at(*database_folder, restore_journal_name(database))) {
      throw CommandError(kFinishFailed, error);
    }
  }
  remove_leftovers(*database_folder, database);
}

}  // namespace tz::backup
