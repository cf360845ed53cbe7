#pragma once

#include <optional>
#include <string>

#include "backup/backup_documents.h"
#include "backup/backup_records.h"
#include "database/sqlite.h"

namespace tz::backup {

// The seven reads of a backup, in order, inside the caller's transaction: every row of the seven
// tables, or with a deck identifier only that deck and what belongs to it. Throws CommandError:
// a failed statement with its read's label and the cause, a row that cannot be decoded with the
// decode text alone, and a deck identifier that names no deck with
// "Das ausgewaehlte Deck wurde nicht gefunden." (the later reads do not run then).
BackupData read_backup_data(db::Connection& connection, const std::optional<std::string>& deck_id);

// The same reads, row by row, as the records of data.json: each list is read again on every walk,
// so nothing but the row at hand is held. The same failures as read_backup_data.
class SnapshotDataSource : public BackupDataSource {
 public:
  SnapshotDataSource(db::Connection& connection, std::optional<std::string> deck_id)
      : connection_(connection), deck_id_(std::move(deck_id)) {}
  void each_record(std::size_t index, BackupRecordVisitor& visitor) override;

  // The number of records of a list and the bytes their values take in data.json (texts escaped
  // and quoted, null, integers in decimal), counted by SQLite without handing the rows over. A
  // value that cannot be decoded is found only when the list is read.
  struct ListMeasure {
    std::uint64_t records = 0;
    std::uint64_t value_bytes = 0;
  };
  ListMeasure measure(std::size_t index);

 private:
  db::Connection& connection_;
  std::optional<std::string> deck_id_;
};

}  // namespace tz::backup
