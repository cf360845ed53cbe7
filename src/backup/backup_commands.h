#pragma once

#include <string>

#include "ipc/command_handler.h"

namespace tz::backup {

// A name that opens the archive the check opened; the command fails when the check found none, rather
// than look the path up again.
std::string chosen_archive_name(const OpenedPath& source);

Json export_tavori_learn_backup_command(const ArgumentReader& args);
Json preview_tavori_learn_backup_command(const ArgumentReader& args);
Json restore_tavori_learn_backup_command(const ArgumentReader& args);

}  // namespace tz::backup
