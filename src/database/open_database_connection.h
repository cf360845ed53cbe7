#pragma once

#include <string>

#include "database/sqlite.h"

namespace tz {

// Opens a connection to an existing database file with foreign keys on; never creates the file.
// Fails with CommandError("Datenbankdatei wurde nicht gefunden: " + path) or
// CommandError("SQLite-Verbindung fehlgeschlagen: " + cause).
db::Connection open_database_connection(const std::string& database_path);

}  // namespace tz
