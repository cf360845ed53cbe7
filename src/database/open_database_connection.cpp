#include "database/open_database_connection.h"

#include <sys/stat.h>

#include "common/command_error.h"

namespace tz {

db::Connection open_database_connection(const std::string& database_path, StatementBounds bounds) {
  struct stat info {};
  if (database_path.empty() || ::stat(database_path.c_str(), &info) != 0) {
    throw CommandError("Datenbankdatei wurde nicht gefunden: " + database_path);
  }
  try {
    db::Connection connection(database_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX);
    connection.bound_statements(bounds);
    connection.apply_standard_settings();
    // Note commands are short write transactions that often overlap one another (the card import).
    connection.wait_for_locks_in_short_steps();
    return connection;
  } catch (const db::SqlError& error) {
    throw CommandError("SQLite-Verbindung fehlgeschlagen", error);
  }
}

}  // namespace tz
