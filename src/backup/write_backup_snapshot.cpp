#include "backup/write_backup_snapshot.h"

#include <exception>

#include "backup/backup_archive_writer.h"
#include "backup/backup_media_entries.h"
#include "backup/backup_records.h"
#include "backup/backup_snapshot_reads.h"
#include "common/command_error.h"
#include "database/open_database_connection.h"

namespace tz::backup {
namespace {

BackupData read_snapshot(db::Connection& connection, const std::optional<std::string>& deck_id) {
  std::optional<db::Transaction> transaction;
  try {
    transaction.emplace(connection);
  } catch (const db::SqlError& error) {
    throw CommandError(std::string("Backup-Transaktion konnte nicht gestartet werden: ") + error.what());
  }
  BackupData data = read_backup_data(connection, deck_id);  // a failure rolls back with the transaction
  try {
    transaction->commit();
  } catch (const db::SqlError& error) {
    throw CommandError(std::string("Backup-Snapshot konnte nicht abgeschlossen werden: ") + error.what());
  }
  return data;
}

BackupManifestFile build_manifest(const BackupData& data, const std::string& exported_at, bool deck_scope) {
  BackupManifestFile manifest;
  manifest.format = kBackupFormat;
  manifest.version = kBackupVersion;
  manifest.app_version = kAppVersion;
  manifest.exported_at = exported_at;
  manifest.scope = deck_scope ? kScopeDeck : kScopeAll;
  manifest.includes_learning_progress = true;
  manifest.counts = {data.subject_areas.size(), data.decks.size(),   data.notes.size(),
                     data.cards.size(),         data.reviews.size(), count_media_files(data)};
  return manifest;
}

}  // namespace

BackupExportResult write_backup_snapshot(const std::string& database_path, const std::string& card_media_path,
                                         const std::string& deck_cover_path, const std::string& target_path,
                                         const std::string& exported_at, const std::optional<std::string>& deck_id) {
  db::Connection connection = open_database_connection(database_path);
  const BackupData data = read_snapshot(connection, deck_id);
  const BackupManifestFile manifest = build_manifest(data, exported_at, deck_id.has_value());

  try {
    write_backup_archive(target_path, card_media_path, deck_cover_path, manifest, data);
  } catch (const CommandError&) {
    throw;
  } catch (const std::exception& error) {
    throw CommandError(std::string("Backup-Task ist fehlgeschlagen: ") + error.what());
  }

  const BackupCounts& counts = manifest.counts;
  return {target_path,       counts.deck_count,   counts.note_count,
          counts.card_count, counts.review_count, counts.media_count};
}

}  // namespace tz::backup
