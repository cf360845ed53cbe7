#include "database/open_database_connection.h"

#include <sys/stat.h>

#include <filesystem>

#include "common/command_error.h"
#include "database/database_file.h"

namespace tz {

namespace {

db::DatabaseFile database_file(const std::string& database_path, const FileDescriptor* folder,
                               std::error_code& unreachable) {
  if (folder == nullptr || !folder->valid()) return db::DatabaseFile::at(database_path, unreachable);
  return db::DatabaseFile::in(*folder, std::filesystem::path(database_path).filename().string(), unreachable);
}

}  // namespace

db::Connection open_database_connection(const std::string& database_path, StatementBounds bounds,
                                        const FileDescriptor* folder) {
  // The path is where the scope found the file; from here on its folder is held, not looked up again.
  std::error_code unreachable;
  db::DatabaseFile file = database_file(database_path, folder, unreachable);
  struct stat info {};
  if (unreachable || ::fstatat(file.folder().get(), file.name().c_str(), &info, 0) != 0) {
    throw CommandError("Datenbankdatei wurde nicht gefunden: " + database_path);
  }
  try {
    db::Connection connection = file.open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX);
    connection.bound_statements(bounds);
    connection.apply_standard_settings();
    // Note commands are short write transactions that often overlap one another (the card import).
    connection.wait_for_locks_in_short_steps();
    return connection;
  } catch (const db::SqlError& error) {
    throw CommandError("SQLite-Verbindung fehlgeschlagen", db::explained(error, file, database_path));
  }
}

}  // namespace tz
