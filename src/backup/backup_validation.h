#pragma once

// Everything a backup must satisfy before it may be previewed or restored. The checks run in a
// fixed order and the first that fails throws CommandError with its message. data.json is checked
// as it is read: only the small lists are kept whole, of the notes, cards and reviews only what
// the checks need.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "backup/archive_reader.h"
#include "backup/backup_records.h"

namespace tz::backup {

struct ValidatedBackup {
  BackupManifestFile manifest;
  BackupData data;
};

// A backup that passed every check, without its notes, cards and reviews.
struct CheckedBackup {
  BackupManifestFile manifest;
  BackupData lists;  // subject areas, decks, card images and note images
  std::uint64_t note_count = 0;
  std::uint64_t card_count = 0;
  std::uint64_t review_count = 0;
  // data.json as the directory declared it, to recognise it when it is read again.
  std::uint32_t data_crc32 = 0;
  std::uint64_t data_size = 0;
  // Notes, cards and reviews come in this order in data.json, so one walk meets them as a restore
  // writes them.
  bool large_lists_in_order = true;
};

// The notes, cards and reviews of a checked archive, read again from its file. A data.json that
// is no longer the one checked fails with "Backup-Datei hat sich seit der Pruefung geaendert."
class CheckedArchiveSource : public BackupDataSource {
 public:
  CheckedArchiveSource(std::string source_path, const CheckedBackup& checked)
      : path_(std::move(source_path)), checked_(checked) {}
  void each_record(std::size_t index, BackupRecordVisitor& visitor) override;
  void each_record_of(std::size_t first, std::size_t last, BackupRecordVisitor& visitor) override;

 private:
  void walk(std::size_t first, std::size_t last, BackupRecordVisitor& visitor);
  std::string path_;
  const CheckedBackup& checked_;
};

CheckedBackup check_backup(const std::string& source_path);
CheckedBackup check_backup(const zip::ArchiveInput& input);

// check_backup, then every record read again into memory.
ValidatedBackup read_and_validate_backup(const std::string& source_path);

// The checks after reading: format, version, scope, manifest texts, counts and contents.
ValidatedBackup validate_loaded_backup(LoadedBackup loaded);

void check_json_field(std::string_view label, std::string_view text);

}  // namespace tz::backup
