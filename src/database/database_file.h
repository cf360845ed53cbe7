#pragma once

#include <string>
#include <system_error>

#include "common/file_descriptor.h"
#include "database/sqlite.h"

namespace tz::db {

// A database file by the folder that holds it, opened once, and its name in that folder. Every file a
// connection to it opens (the database, its journal, write-ahead log and shared memory) is opened beneath
// the folder's descriptor, so a folder swapped for a link after it was opened leads nowhere else.
class DatabaseFile {
 public:
  DatabaseFile(FileDescriptor folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}

  // The file at an absolute path that has no link on the way (the place the kernel resolved for it).
  static DatabaseFile at(const std::string& path, std::error_code& error);
  // The file `name` in a folder held elsewhere (the one a path check opened), with a descriptor of its own.
  static DatabaseFile in(const FileDescriptor& folder, std::string name, std::error_code& error);

  // A connection holding a folder descriptor of its own; flags as for Connection.
  Connection open(int flags) const;

  const FileDescriptor& folder() const { return folder_; }
  const std::string& name() const { return name_; }

  // What lies at the database's name or one of its side files that no connection opens (a folder, a
  // link, a FIFO, a file with a second name), said with the path `shown` stands for; empty for nothing.
  std::string obstacle(const std::string& shown) const;

 private:
  FileDescriptor folder_;
  std::string name_;
};

// The error's message, with the file in the way named when SQLite could not open one.
std::string explained(const SqlError& error, const DatabaseFile& file, const std::string& shown);

}  // namespace tz::db
