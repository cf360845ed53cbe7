#pragma once

// A restore of all decks builds the new collection in a file of its own beside the live database
// and puts it in place in one rename (restore_journal.h): nothing live is written while the rows go
// in, so the file is written without a log and without syncs, and synced once when it is whole.

#include <filesystem>

#include "common/statement_bounds.h"
#include "database/sqlite.h"

namespace tz::backup {

// A new database file at `path` with the schema of `live` (tables, then the rows of every table a
// backup neither holds nor derives, then indexes, views and triggers, each as `live` states it) and
// its page size, encoding, user version and application id. Settings for a bulk load, foreign keys
// on, its statements held to `bounds`. A file already at `path` is replaced. Throws db::SqlError or CommandError.
db::Connection create_fresh_database(db::Connection& live, const std::filesystem::path& path, StatementBounds bounds);

// Removes the file at `path` when it goes out of scope, unless it was released.
class FreshDatabaseFile {
 public:
  explicit FreshDatabaseFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~FreshDatabaseFile();
  FreshDatabaseFile(const FreshDatabaseFile&) = delete;
  FreshDatabaseFile& operator=(const FreshDatabaseFile&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void release() { armed_ = false; }

 private:
  std::filesystem::path path_;
  bool armed_ = true;
};

}  // namespace tz::backup
