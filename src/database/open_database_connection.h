#pragma once

#include <string>

#include "common/file_descriptor.h"
#include "common/statement_bounds.h"
#include "database/sqlite.h"

namespace tz {

// Opens a connection to an existing database file with foreign keys on; never creates the file.
// Fails with CommandError("Datenbankdatei wurde nicht gefunden: " + path) or
// CommandError("SQLite-Verbindung fehlgeschlagen: " + cause). Its statements are cut off past `bounds`.
// With `folder` (the folder holding the file as the path check opened it) the file is opened beneath that
// folder and the path only names it; without one, the folder is opened by the path.
db::Connection open_database_connection(const std::string& database_path, StatementBounds bounds = {},
                                        const FileDescriptor* folder = nullptr);

}  // namespace tz
