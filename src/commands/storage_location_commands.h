/*
 * Declares the three storage command handlers, each taking an ArgumentReader and returning Json.
 */
#pragma once

#include "ipc/command_handler.h"

namespace tz {

Json migrate_storage_files_command(const ArgumentReader& args);
Json restore_storage_files_command(const ArgumentReader& args);
Json rollback_default_database_command(const ArgumentReader& args);

}  // namespace tz
