#pragma once

#include "ipc/command_handler.h"

namespace tz::backup {

Json export_tavori_learn_backup_command(const ArgumentReader& args);
Json preview_tavori_learn_backup_command(const ArgumentReader& args);
Json restore_tavori_learn_backup_command(const ArgumentReader& args);

}  // namespace tz::backup
