#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "backup/backup_documents.h"
#include "backup/backup_records.h"
#include "common/file_descriptor.h"
#include "database/sqlite.h"

namespace tz::backup {

// Writes a validated backup's rows inside the caller's open transaction: clears what the backup
// replaces (everything, or the one deck), inserts table by table and checks every foreign key of
// the database. Never begins, commits or rolls back, and never touches the settings row. Throws
// CommandError with the message for the page; the caller rolls back.
void restore_backup_rows(db::Connection& connection, const BackupManifestFile& manifest, const BackupData& data);

// The page cache and the sorter's helper threads while the secondary indexes dropped for the load
// are built again; the defaults leave the connection as it is. The writeback of `written_file`
// starts once they are built.
struct IndexBuildSettings {
  int cache_kib = 0;
  int sorter_threads = 0;
  const FileDescriptor* written_file = nullptr;
};

// The same with the notes, cards and reviews read from `source` as they are written; the subject
// areas, decks and images come from `lists`.
void restore_backup_rows(db::Connection& connection, const BackupManifestFile& manifest, const BackupData& lists,
                         BackupDataSource& source, const IndexBuildSettings& index_builds = {});

// `name` as an SQL identifier in double quotes, so any table, index or trigger name reads as itself.
std::string quoted_identifier(std::string_view name);

}  // namespace tz::backup
