#pragma once

#include "backup/backup_records.h"
#include "database/sqlite.h"

namespace tz::backup {

// Writes a validated backup's rows inside the caller's open transaction: clears what the backup
// replaces (everything, or the one deck), inserts table by table and checks every foreign key of
// the database. Never begins, commits or rolls back, and never touches the settings row. Throws
// CommandError with the message for the page; the caller rolls back.
void restore_backup_rows(db::Connection& connection, const BackupManifestFile& manifest, const BackupData& data);

}  // namespace tz::backup
