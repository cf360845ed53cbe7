#include "backup/restore.h"

#include <exception>
#include <optional>

#include "backup/backup_validation.h"
#include "backup/fresh_database.h"
#include "backup/restore_database.h"
#include "backup/restore_journal.h"
#include "backup/write_backup_snapshot.h"
#include "common/command_error.h"
#include "common/free_heap.h"
#include "database/open_database_connection.h"

namespace tz::backup {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kFileRollbackFailed = "Dateisystem-Rollback ist ebenfalls fehlgeschlagen";

void call(const std::function<void()>& hook) {
  if (hook) hook();
}

CheckedBackup validate(const std::string& source_path) {
  try {
    return check_backup(source_path);
  } catch (const CommandError&) {
    throw;
  } catch (const std::exception& error) {
    throw CommandError("Backup-Pruefung ist fehlgeschlagen", error);
  }
}

// The live image folders, reached beneath the folders that hold them.
struct LiveFolders {
  LiveFolder card_media;
  LiveFolder deck_covers;
};

LiveFolders live_folders(const RestoreRequest& request) {
  return {request.card_media_folder ? *request.card_media_folder : live_folder_at(request.card_media_path),
          request.deck_cover_folder ? *request.deck_cover_folder : live_folder_at(request.deck_cover_path)};
}

void write_safety_backup(const RestoreRequest& request, const LiveFolders& live, const fs::path& safety_path) {
  try {
    // A folder missing here (or no folder) is one the backup finds no image in.
    std::error_code missing;
    const FileDescriptor media = open_live_folder(live.card_media, missing);
    const FileDescriptor covers = open_live_folder(live.deck_covers, missing);
    // Written beside the database, beneath the folder the check opened.
    write_backup_snapshot(request.database_path, request.card_media_path, request.deck_cover_path, safety_path.string(),
                          request.safety_exported_at, std::nullopt, request.statement_bounds,
                          request.database_folder.get(), {&media, &covers}, request.database_folder.get());
  } catch (const std::exception& error) {
    throw CommandError("Automatisches Sicherheitsbackup konnte nicht erstellt werden", error);
  }
}

StagedRestore stage(const RestoreRequest& request, const LiveFolders& live, const BackupData& data) {
  try {
    return stage_restore_files(request.source_path, data, live.card_media, live.deck_covers);
  } catch (const CommandError&) {
    throw;
  } catch (const std::exception& error) {
    throw CommandError("Restore-Staging ist fehlgeschlagen", error);
  }
}

// Removes the staging folder when the restore ends, on every path.
class StagingCleanup {
 public:
  explicit StagingCleanup(const StagedRestore& staged) : staged_(staged) {}
  ~StagingCleanup() { remove_staging_folder(staged_); }
  StagingCleanup(const StagingCleanup&) = delete;
  StagingCleanup& operator=(const StagingCleanup&) = delete;

 private:
  const StagedRestore& staged_;
};

// The failure message of a step after which the live folders were rebuilt. When the rebuild
// fails, the journal stays and the next open of the database puts the set-aside folders back.
std::string with_file_rollback(const StagedRestore& staged, const RestoreJournal& journal, std::string message) {
  try {
    rollback_restored_files(staged);
    abandon_restore_journal(journal);
  } catch (const std::exception& error) {
    message += ". ";
    message += in_context(kFileRollbackFailed, error.what());
  }
  return message;
}

// The folder that holds the database as the path check opened it, or opened once by the path: the
// connections, the journal and the new database file are all reached beneath it.
using HeldFolder = std::shared_ptr<const FileDescriptor>;

HeldFolder database_folder_of(const RestoreRequest& request) {
  if (request.database_folder && request.database_folder->valid()) return request.database_folder;
  std::error_code error;
  HeldFolder folder = open_database_folder(request.database_path, error);
  if (error) throw CommandError("Datenbankdatei wurde nicht gefunden: " + request.database_path);
  return folder;
}

// Records the journal, then puts the staged images in place; a failure ends the transaction and
// puts the old images back before it is reported.
RestoreJournal journal_and_activate(const RestoreRequest& request, const HeldFolder& folder,
                                    const CheckedBackup& backup, const StagedRestore& staged, const RestoreHooks& hooks,
                                    std::optional<db::Transaction>& transaction) {
  RestoreJournal journal = begin_restore_journal(folder, request.database_path, staged.live_media, staged.live_covers,
                                                 staged.media_existed, staged.covers_existed);
  try {
    activate_staged_files(staged, backup.manifest.scope, hooks.before_activation_step);
  } catch (const std::exception& error) {
    transaction.reset();
    throw CommandError(with_file_rollback(staged, journal,
                                          in_context("Restore-Dateien konnten nicht aktiviert werden", error.what())));
  }
  return journal;
}

void write_rows_and_files(const RestoreRequest& request, const HeldFolder& folder, const CheckedBackup& backup,
                          const StagedRestore& staged, const RestoreHooks& hooks) {
  db::Connection connection = open_database_connection(request.database_path, request.statement_bounds, folder.get());
  // The whole collection is written in one transaction. A large page cache keeps SQLite from
  // spilling dirty pages into the write-ahead log before the commit (pages changed again would be
  // written twice); 384 MiB holds the identifier indexes of four million reviews and keeps the
  // restore within 1 GiB.
  connection.exec("PRAGMA cache_size = -393216");
  // The set-aside folders are dropped right after the commit: it must survive a power loss.
  connection.exec("PRAGMA synchronous = FULL");
  std::optional<db::Transaction> transaction;
  try {
    transaction.emplace(connection);
  } catch (const db::SqlError& error) {
    throw CommandError("Restore-Transaktion konnte nicht gestartet werden", error);
  }
  CheckedArchiveSource records(request.source_path, backup);
  // A failure rolls back with the transaction.
  restore_backup_rows(connection, backup.manifest, backup.lists, records);

  RestoreJournal journal = journal_and_activate(request, folder, backup, staged, hooks, transaction);

  if (hooks.before_commit) hooks.before_commit(connection);
  try {
    record_restore_commit(connection, journal);
    transaction->commit();
  } catch (const db::SqlError& error) {
    // A refused COMMIT can leave the transaction open; end it before the files are rebuilt.
    transaction.reset();
    throw CommandError(with_file_rollback(
        staged, journal, in_context("Restore-Datenbank konnte nicht abgeschlossen werden", error.what())));
  }
  if (hooks.after_commit) hooks.after_commit();
  complete_restore_journal(connection, journal);
}

void call_step(const RestoreHooks& hooks, ReplacementStep step) {
  if (hooks.at_replacement_step) hooks.at_replacement_step(step);
}

db::Connection create_fresh(db::Connection& live, FreshDatabaseFile& file, StatementBounds bounds) {
  try {
    return create_fresh_database(live, file, bounds);
  } catch (const std::exception& error) {
    throw CommandError("Restore-Transaktion konnte nicht gestartet werden", error);
  }
}

// After the rename the new collection is live whatever fails here: the journal stays, and the next
// open of the database finishes the work.
void complete_after_replacement(const RestoreRequest& request, const RestoreJournal& journal, bool durable) {
  if (!durable) return;
  try {
    db::Connection connection =
        open_database_connection(request.database_path, request.statement_bounds, journal.database_folder.get());
    complete_restore_journal(connection, journal);
  } catch (const std::exception&) {
  }
}

// Small runs sorted by four helpers built the six review indexes of a million reviews in about 60 % of the
// time of one sort in a large cache. Only for the new file: in the live one a small cache would spill the
// restore's pages into the write-ahead log before its commit. The new file is nearly whole by then, so its
// writeback starts there.
IndexBuildSettings fresh_index_builds(const FreshDatabaseFile& file) {
  return {.cache_kib = 4096, .sorter_threads = 4, .written_file = &file.file()};
}

// The same steps with the rows written into a new file, which then takes the live one's place.
void write_fresh_database_and_files(const RestoreRequest& request, const HeldFolder& folder,
                                    const CheckedBackup& backup, const StagedRestore& staged,
                                    const RestoreHooks& hooks) {
  std::optional<db::Connection> live(
      open_database_connection(request.database_path, request.statement_bounds, folder.get()));
  FreshDatabaseFile file(folder, fresh_database_path(request.database_path));
  std::optional<db::Connection> fresh(create_fresh(*live, file, request.statement_bounds));
  call_step(hooks, ReplacementStep::schema_written);
  std::optional<db::Transaction> transaction;
  try {
    transaction.emplace(*fresh);
  } catch (const db::SqlError& error) {
    throw CommandError("Restore-Transaktion konnte nicht gestartet werden", error);
  }
  CheckedArchiveSource records(request.source_path, backup);
  restore_backup_rows(*fresh, backup.manifest, backup.lists, records, fresh_index_builds(file));
  call_step(hooks, ReplacementStep::rows_written);

  RestoreJournal journal = journal_and_activate(request, folder, backup, staged, hooks, transaction);

  if (hooks.before_commit) hooks.before_commit(*fresh);
  bool durable = false;
  try {
    record_restore_commit(*fresh, journal);
    transaction->commit();
    transaction.reset();
    fresh.reset();
    if (auto error = file.sync()) throw CommandError("Datenbankdatei konnte nicht gesichert werden", error);
    call_step(hooks, ReplacementStep::file_synced);
    durable =
        replace_live_database(*live, *folder, file.name(), file.identity(), request.database_path, [&hooks](int step) {
          call_step(hooks, step == 1 ? ReplacementStep::live_prepared : ReplacementStep::live_replaced);
        });
  } catch (const std::exception& error) {
    transaction.reset();
    throw CommandError(with_file_rollback(
        staged, journal, in_context("Restore-Datenbank konnte nicht abgeschlossen werden", error.what())));
  }
  file.release();
  live.reset();  // the old file's last connection
  if (hooks.after_commit) hooks.after_commit();
  complete_after_replacement(request, journal, durable);
}

}  // namespace

std::string sanitize_file_stamp(std::string_view stamp) {
  std::string sanitized;
  sanitized.reserve(stamp.size());
  for (std::size_t i = 0; i < stamp.size(); ++i) {
    auto byte = static_cast<unsigned char>(stamp[i]);
    bool ascii_alphanumeric =
        (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
    if (ascii_alphanumeric) {
      sanitized += static_cast<char>(byte);
      continue;
    }
    // One "-" per character: the continuation bytes of a UTF-8 sequence add nothing.
    if ((byte & 0xC0) != 0x80) sanitized += '-';
  }
  return sanitized;
}

fs::path safety_backup_path(const std::string& database_path, std::string_view stamp) {
  fs::path database(database_path);
  if (database.empty() || !database.has_relative_path()) throw CommandError("Datenbankpfad besitzt keinen Zielordner.");
  return database.parent_path() / ("tavori-learn-before-restore-" + sanitize_file_stamp(stamp) + ".tavori");
}

BackupRestoreResult restore_backup(const RestoreRequest& request, const RestoreHooks& hooks) {
  // Before everything the restore holds, so that it goes back once all of it is freed.
  const ReleaseFreeHeapAtEnd release_heap;
  // A restore interrupted earlier is settled first, so this one starts from rows and images that agree.
  if (!request.database_path.empty()) {
    finish_interrupted_restore(request.database_path, request.card_media_path, request.deck_cover_path,
                               request.statement_bounds,
                               {request.database_folder, request.card_media_folder, request.deck_cover_folder});
  }
  CheckedBackup backup = validate(request.source_path);
  call(hooks.after_validation);
  fs::path safety_path = safety_backup_path(request.database_path, request.safety_exported_at);
  const LiveFolders live = live_folders(request);
  write_safety_backup(request, live, safety_path);
  call(hooks.after_safety_backup);

  StagedRestore staged = stage(request, live, backup.lists);
  StagingCleanup cleanup(staged);
  call(hooks.after_staging);
  const HeldFolder folder = database_folder_of(request);
  if (backup.manifest.scope == kScopeAll) {
    write_fresh_database_and_files(request, folder, backup, staged, hooks);
  } else {
    write_rows_and_files(request, folder, backup, staged, hooks);
  }

  return BackupRestoreResult{
      backup.lists.decks.size(),          backup.note_count,   backup.card_count, backup.review_count,
      backup.manifest.counts.media_count, safety_path.string()};
}

Json to_json(const BackupRestoreResult& result) {
  Json answer = Json::object();
  answer["deckCount"] = result.deck_count;
  answer["noteCount"] = result.note_count;
  answer["cardCount"] = result.card_count;
  answer["reviewCount"] = result.review_count;
  answer["mediaCount"] = result.media_count;
  answer["safetyBackupPath"] = result.safety_backup_path;
  return answer;
}

}  // namespace tz::backup
