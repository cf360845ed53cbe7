/*
 * Turns a chosen archive's opened path into the name it is read by; an entry that was not opened
 * fails as a missing file.
 */
#include <system_error>

#include "backup/backup_commands.h"
#include "common/command_error.h"

namespace tz::backup {

std::string chosen_archive_name(const OpenedPath& source) {
  if (!source.entry.valid())
    throw CommandError("Backup-Datei konnte nicht geoeffnet werden",
                       std::make_error_code(std::errc::no_such_file_or_directory));
  return source.source_name();
}

}  // namespace tz::backup
