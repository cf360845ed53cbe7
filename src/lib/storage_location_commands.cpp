#include "lib/storage_location_commands.h"

#include "lib/not_available.h"

namespace tz {

Json migrate_storage_files_command(const ArgumentReader&) { command_not_available("migrate_storage_files"); }
Json restore_storage_files_command(const ArgumentReader&) { command_not_available("restore_storage_files"); }
Json rollback_default_database_command(const ArgumentReader&) { command_not_available("rollback_default_database"); }

}  // namespace tz
