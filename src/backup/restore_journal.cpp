#include "backup/restore_journal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>

#include "common/atomic_replace.h"
#include "common/command_error.h"
#include "common/durable.h"
#include "common/file_descriptor.h"
#include "common/json.h"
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

std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

// Written beside and renamed into place: the journal is whole or absent. Synced with its folder,
// since the next start after a power loss relies on it once a live folder has been set aside.
std::error_code write_atomically(const fs::path& path, const std::string& text) {
  if (auto error = replace_file_atomically(path, text, {.mode = 0600, .durable = true})) return error;
  return sync_parent_folder(path);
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

bool path_present(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// Like path_present: only a certain "not there" counts as absent.
bool entry_present(const LiveFolder& folder) {
  struct stat info {};
  return ::fstatat(folder.parent->get(), folder.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

void remove_tree(const fs::path& path) {
  std::error_code error;
  fs::remove_all(path, error);
  if (error) throw CommandError(in_context(kFinishFailed, path.string()), error);
}

std::optional<RestoreJournal> read_journal(const fs::path& database, const fs::path& live_media,
                                           const fs::path& live_covers) {
  fs::path path = restore_journal_path(database);
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Json json = Json::parse(text, nullptr, false);
  if (!json.is_object() || !json.contains("token") || !json["token"].is_string()) {
    throw CommandError(kFinishFailed, "unlesbares Journal " + path.string());
  }
  RestoreJournal journal;
  journal.database = database;
  journal.token = json["token"].get<std::string>();
  journal.live_media = live_media;
  journal.live_covers = live_covers;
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
void settle_folder(const fs::path& live, bool existed, bool committed) {
  if (live.empty()) return;
  fs::path aside = set_aside_path(live);
  if (committed) return remove_tree(aside);
  if (path_present(aside)) {
    remove_tree(live);
    if (::rename(aside.c_str(), live.c_str()) != 0) {
      const std::error_code error = last_error();
      throw CommandError(in_context(kFinishFailed, live.string()), error);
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

// Leftovers no running restore can still use.
void remove_leftovers(const fs::path& database) noexcept {
  std::error_code error;
  fs::path temp = fs::temp_directory_path(error);
  if (!error) {
    for (fs::directory_iterator it(temp, error), end; !error && it != end; it.increment(error)) {
      std::string name = it->path().filename().string();
      if (name.starts_with(kStagingPrefix) && process_gone(name)) fs::remove_all(it->path(), error), error.clear();
    }
  }
  error.clear();
  // A new database that never took the live one's place.
  fs::remove(fresh_database_path(database), error);
  error.clear();
  fs::remove(fresh_database_path(database).string() + "-journal", error);
  error.clear();
  // A journal whose writing was cut off: the restore it began had not changed a live folder yet.
  fs::remove(restore_journal_path(database).string() + ".tmp", error);
  error.clear();
  fs::path folder = database.parent_path();
  if (folder.empty()) return;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name.starts_with(kSafetyTemporaryPrefix) && name.ends_with(kSafetyTemporarySuffix)) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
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

fs::path set_aside_path(const fs::path& live_folder) {
  fs::path folder = live_folder.lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();
  return folder.string() + ".before-restore";
}

LiveFolder set_aside_folder(const LiveFolder& live_folder) {
  return {set_aside_path(live_folder.path), live_folder.parent, live_folder.name + ".before-restore"};
}

RestoreJournal begin_restore_journal(const fs::path& database, const fs::path& live_media, const fs::path& live_covers,
                                     bool media_existed, bool covers_existed) {
  RestoreJournal journal{database, live_media, live_covers, media_existed, covers_existed, fresh_token()};
  Json json = {{"token", journal.token},
               {"media", live_media.string()},
               {"covers", live_covers.string()},
               {"mediaExisted", media_existed},
               {"coversExisted", covers_existed}};
  if (auto error = write_atomically(restore_journal_path(database), json.dump())) {
    throw CommandError("Restore-Journal konnte nicht geschrieben werden", error);
  }
  return journal;
}

void record_restore_commit(db::Connection& connection, const RestoreJournal& journal) {
  connection.exec("CREATE TABLE IF NOT EXISTS " + std::string(kCommitTable) + " (token TEXT NOT NULL)");
  connection.prepare("INSERT INTO " + std::string(kCommitTable) + " (token) VALUES (?1)").bind(1, journal.token).run();
}

bool replace_live_database(db::Connection& live, const fs::path& fresh, const fs::path& database,
                           const std::function<void(int step)>& step) {
  leave_write_ahead_mode(live, database);
  // Nobody reads or writes the old file from here until it is gone.
  live.exec("BEGIN EXCLUSIVE");
  if (step) step(1);
  if (::rename(fresh.c_str(), database.c_str()) != 0) {
    const std::error_code error = last_error();
    live.exec("ROLLBACK");
    throw CommandError("Datenbankdatei konnte nicht ersetzt werden", error);
  }
  // Committed: nothing from here may undo the files.
  if (step) step(2);
  const bool durable = !sync_parent_folder(database);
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
  std::error_code ignored;
  fs::remove(restore_journal_path(journal.database), ignored);
}

void abandon_restore_journal(const RestoreJournal& journal) noexcept {
  std::error_code error;
  for (const fs::path& live : {journal.live_media, journal.live_covers}) {
    fs::remove_all(set_aside_path(live), error);
    if (error) return;
  }
  fs::remove(restore_journal_path(journal.database), error);
}

void set_aside_live_folder(const LiveFolder& live_folder) {
  if (!entry_present(live_folder)) return;
  const LiveFolder aside = set_aside_folder(live_folder);
  const int parent = live_folder.parent->get();
  // A stale one, from no restore that could still need it, goes first.
  std::error_code error = entry_present(aside) ? remove_tree_at(*aside.parent, aside.name) : std::error_code();
  if (!error && ::renameat(parent, live_folder.name.c_str(), parent, aside.name.c_str()) != 0) error = last_error();
  if (error) throw CommandError("Ordner konnte nicht entfernt werden", error);
}

void finish_interrupted_restore(const std::string& database_path, const fs::path& live_media,
                                const fs::path& live_covers, StatementBounds bounds) {
  fs::path database = database_path;
  std::optional<RestoreJournal> journal = read_journal(database, live_media, live_covers);
  if (journal) {
    try {
      std::optional<db::Connection> connection;
      if (path_present(database)) {
        std::error_code unreachable;
        db::DatabaseFile file = db::DatabaseFile::at(database_path, unreachable);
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
    std::error_code error;
    fs::remove(restore_journal_path(database), error);
    if (error) throw CommandError(kFinishFailed, error);
  }
  remove_leftovers(database);
}

}  // namespace tz::backup
