#pragma once

// Everything a backup must satisfy before it may be previewed or restored. The checks run in a
// fixed order and the first that fails throws CommandError with its message.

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

ValidatedBackup read_and_validate_backup(const std::string& source_path);

// The checks after reading: format, version, scope, manifest texts, counts and contents.
ValidatedBackup validate_loaded_backup(LoadedBackup loaded);

void validate_manifest_counts(const BackupManifestFile& manifest, const BackupData& data);
void validate_backup_contents(const BackupData& data, std::uint64_t media_count,
                              const std::unordered_set<std::string>& entry_names);
void check_json_field(std::string_view label, std::string_view text);

}  // namespace tz::backup
