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
};

CheckedBackup check_backup(const std::string& source_path);
CheckedBackup check_backup(const ArchiveInput& input);

// check_backup, then every record read again into memory.
ValidatedBackup read_and_validate_backup(const std::string& source_path);

// The checks after reading: format, version, scope, manifest texts, counts and contents.
ValidatedBackup validate_loaded_backup(LoadedBackup loaded);

void check_json_field(std::string_view label, std::string_view text);

}  // namespace tz::backup
