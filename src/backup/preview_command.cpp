#include "backup/backup_commands.h"

#include "lib/not_available.h"

namespace tz::backup {

Json preview_tavori_learn_backup_command(const ArgumentReader&) { command_not_available("preview_tavori_learn_backup"); }

}  // namespace tz::backup
