#pragma once

#include <string>

#include "common/statement_bounds.h"
#include "database/sqlite.h"

namespace tz {

// Opens a connection to an existing database file with foreign keys on; never creates the file.
// Fails with CommandError("Datenbankdatei wurde nicht gefunden: " + path) or
// CommandError("SQLite-Verbindung fehlgeschlagen: " + cause). Its statements are cut off past `bounds`.
db::Connection open_database_connection(const std::string& database_path, StatementBounds bounds = {});

}  // namespace tz
