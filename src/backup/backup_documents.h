#pragma once

#include <string>

#include "backup/backup_records.h"

namespace tz::backup {

// The text of manifest.json and data.json: every member in declaration order, absent values as
// null. Throw PrettyJsonWriter::InvalidJsonText on a text that is not UTF-8.
std::string serialize_manifest(const BackupManifestFile& manifest);
std::string serialize_data(const BackupData& data);

}  // namespace tz::backup
