#pragma once

// A restore of all decks builds the new collection in a file of its own beside the live database
// and puts it in place in one rename (restore_journal.h): nothing live is written while the rows go
// in, so the file is written without a log and without syncs, and synced once when it is whole.

#include <filesystem>
#include <memory>
#include <string>

#include "common/file_descriptor.h"
#include "common/open_beneath.h"
#include "common/statement_bounds.h"
#include "database/sqlite.h"

namespace tz::backup {

// The new database's file, by its name in the folder that holds the live database; the file and its
// journal are removed beneath that folder when this goes out of scope, unless it was released.
class FreshDatabaseFile {
 public:
  FreshDatabaseFile(std::shared_ptr<const FileDescriptor> folder, std::filesystem::path path);
  ~FreshDatabaseFile();
  FreshDatabaseFile(const FreshDatabaseFile&) = delete;
  FreshDatabaseFile& operator=(const FreshDatabaseFile&) = delete;
  const std::filesystem::path& path() const { return path_; }  // for messages
  const FileDescriptor& folder() const { return *folder_; }
  const std::string& name() const { return name_; }
  // The file itself, opened once SQLite made it; invalid before.
  const FileDescriptor& file() const { return file_; }
  // What file() is, also once it is closed.
  const FileIdentity& identity() const { return identity_; }
  // Opens file() beneath the folder: a regular file with one name, a link in its place not followed.
  std::error_code hold();
  // fsync of file(), which is then closed: a descriptor of this process closed later would drop the
  // locks of a connection to the file once it is the live one.
  std::error_code sync();
  // Removes the file and its journal (a link in their place itself).
  void remove() const;
  void release() { armed_ = false; }

 private:
  std::shared_ptr<const FileDescriptor> folder_;
  std::filesystem::path path_;
  std::string name_;
  FileDescriptor file_;
  FileIdentity identity_;
  bool armed_ = true;
};

// A new database `file` with the schema of `live` (tables, then the rows of every table a backup
// neither holds nor derives, then indexes, views and triggers, each as `live` states it) and its page
// size, encoding, user version and application id. Settings for a bulk load, foreign keys on, its
// statements held to `bounds`. A file already there is replaced; `file` holds the new one when this
// returns. Throws db::SqlError or CommandError.
db::Connection create_fresh_database(db::Connection& live, FreshDatabaseFile& file, StatementBounds bounds);

}  // namespace tz::backup
