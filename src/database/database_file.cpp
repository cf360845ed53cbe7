/*
 * Turns an absolute path, or a folder that is already open plus a file name, into a folder
 * descriptor and a bare name. Connections are then opened through the beneath VFS from that pair.
 * Each connection gets its own duplicate of the descriptor, so this object stays usable
 * afterwards; `explained` relies on that when it calls `obstacle` to name what blocked a failed
 * open.
 */
#include "database/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/open_beneath.h"
#include "database/beneath_vfs.h"

namespace tz::db {

DatabaseFile DatabaseFile::at(const std::string& path, std::error_code& error) {
  const std::filesystem::path file(path);
  const std::string name = file.filename().string();
  // A trailing slash, the root, or a path ending in ".." leaves no name to open beneath a folder.
  // The object returned then holds no descriptor and the error says invalid_argument.
  if (!file.is_absolute() || name.empty() || name == "." || name == "..") {
    error = std::make_error_code(std::errc::invalid_argument);
    return DatabaseFile(FileDescriptor(), name);
  }
  FileDescriptor folder = open_without_links(file.parent_path().string(), O_PATH | O_DIRECTORY, error);
  return DatabaseFile(std::move(folder), name);
}

DatabaseFile DatabaseFile::in(const FileDescriptor& folder, std::string name, std::error_code& error) {
  FileDescriptor own = duplicate(folder);
  if (!own.valid()) error = last_system_error();
  return DatabaseFile(std::move(own), std::move(name));
}

Connection DatabaseFile::open(int flags) const {
  // The name built below refers to this duplicate, which the connection keeps open for its whole
  // life, while folder_ stays with this object.
  FileDescriptor own = duplicate(folder_);
  if (!own.valid()) throw SqlError(last_system_error().message(), SQLITE_CANTOPEN);
  const std::string name = beneath_name(own.get(), name_);
  // An empty name would give SQLite's private temporary database.
  if (name.empty()) throw SqlError(last_system_error().message(), SQLITE_CANTOPEN);
  return Connection(name, flags, kBeneathVfs, std::move(own));
}

std::string DatabaseFile::obstacle(const std::string& shown) const {
  // The main file is checked first, then its side files in this order, and the first problem found
  // wins. Names that do not exist are skipped, so when none of the four exists the result is
  // empty.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    struct stat info {};
    if (::fstatat(folder_.get(), (name_ + suffix).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const std::string path = shown + suffix;
    if (S_ISDIR(info.st_mode)) return path + " ist ein Ordner";
    if (S_ISLNK(info.st_mode)) return path + " ist eine Verknüpfung";
    if (!S_ISREG(info.st_mode)) return path + " ist keine Datei";
    // st_nlink counts the names of a regular file; a value of 2 means a hard link elsewhere
    // reaches the same file.
    if (info.st_nlink != 1) return path + " hat einen zweiten Namen (harte Verknüpfung)";
  }
  return {};
}

std::string explained(const SqlError& error, const DatabaseFile& file, const std::string& shown) {
  // Connections report extended result codes, so the low byte gives the primary code; for example
  // SQLITE_CANTOPEN_ISDIR masks to SQLITE_CANTOPEN.
  if ((error.code() & 0xff) != SQLITE_CANTOPEN) return error.what();
  const std::string obstacle = file.obstacle(shown);
  return obstacle.empty() ? std::string(error.what()) : std::string(error.what()) + " (" + obstacle + ")";
}

}  // namespace tz::db
