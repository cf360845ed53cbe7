#include "backup/fresh_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "backup/restore_database.h"
#include "backup/restore_journal.h"
#include "common/command_error.h"
#include "database/database_file.h"

namespace tz::backup {
namespace fs = std::filesystem;
namespace {

// What a backup replaces and what a restore derives again: the copy leaves their rows out.
constexpr std::array<std::string_view, 11> kRowsNotCopied = {
    "subject_areas",     "decks",
    "card_notes",        "cards",
    "reviews",           "card_media",
    "note_media",        "card_review_facts",
    "deck_card_counts",  "review_rating_counts",
    kRestoreCommitTable,
};

struct SchemaObject {
  std::string type;
  std::string name;
  std::string sql;
};

std::string pragma_value(db::Connection& connection, std::string_view pragma) {
  db::Statement statement = connection.prepare("PRAGMA " + std::string(pragma));
  if (!statement.step()) return "";
  const unsigned char* text = sqlite3_column_text(statement.handle(), 0);
  return text == nullptr ? "" : reinterpret_cast<const char*>(text);
}

// In the order SQLite keeps them, which is the order they were made in; SQLite's own objects
// come with the tables that make them.
std::vector<SchemaObject> schema_of(db::Connection& live) {
  std::vector<SchemaObject> objects;
  db::Statement statement = live.prepare(
      "SELECT type, name, sql FROM main.sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
      "ORDER BY rowid");
  while (statement.step()) {
    objects.push_back({statement.text("type"), statement.text("name"), statement.text("sql")});
  }
  return objects;
}

bool rows_copied(const SchemaObject& object) {
  return object.type == "table" &&
         std::find(kRowsNotCopied.begin(), kRowsNotCopied.end(), object.name) == kRowsNotCopied.end();
}

// The settings that only an empty file takes, then the ones for a file nobody reads yet: a crash
// leaves a file that is thrown away, so it needs neither a log on disk nor syncs.
void configure(db::Connection& fresh, db::Connection& live) {
  fresh.exec("PRAGMA page_size = " + pragma_value(live, "main.page_size"));
  fresh.exec("PRAGMA auto_vacuum = " + pragma_value(live, "main.auto_vacuum"));
  fresh.exec("PRAGMA encoding = '" + pragma_value(live, "main.encoding") + "'");
  fresh.exec("PRAGMA main.locking_mode = EXCLUSIVE");
  // A rollback stays possible at no cost: a new file's pages have no old content to keep.
  fresh.exec("PRAGMA main.journal_mode = MEMORY");
  fresh.exec("PRAGMA main.synchronous = OFF");
  // Dirty pages that spill go straight into the file; 256 MiB keeps most of the identifier indexes
  // of four million reviews at hand and the restore within 1 GiB.
  fresh.exec("PRAGMA cache_size = -262144");
  fresh.exec("PRAGMA foreign_keys = ON");
}

void copy_kept_rows(db::Connection& fresh, db::Connection& live, const std::vector<SchemaObject>& tables) {
  db::Statement attach = fresh.prepare("ATTACH DATABASE ?1 AS live");
  attach.bind(1, std::string_view(sqlite3_db_filename(live.handle(), "main"))).run();
  try {
    for (const SchemaObject& table : tables) {
      fresh.exec("INSERT INTO main." + quoted_identifier(table.name) + " SELECT * FROM live." +
                 quoted_identifier(table.name));
    }
  } catch (...) {
    fresh.exec("DETACH DATABASE live");
    throw;
  }
  fresh.exec("DETACH DATABASE live");
}

}  // namespace

FreshDatabaseFile::FreshDatabaseFile(std::shared_ptr<const FileDescriptor> folder, fs::path path)
    : folder_(std::move(folder)), path_(std::move(path)), name_(path_.filename().string()) {}

FreshDatabaseFile::~FreshDatabaseFile() {
  if (armed_) remove();
}

std::error_code FreshDatabaseFile::hold() {
  FileDescriptor file(::openat(folder_->get(), name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) return last_system_error();
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return last_system_error();
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1) return std::make_error_code(std::errc::invalid_argument);
  file_ = std::move(file);
  identity_ = {info.st_dev, info.st_ino};
  return {};
}

std::error_code FreshDatabaseFile::sync() {
  if (::fsync(file_.get()) != 0) return last_system_error();
  return file_.close();
}

void FreshDatabaseFile::remove() const {
  ::unlinkat(folder_->get(), name_.c_str(), 0);
  ::unlinkat(folder_->get(), (name_ + "-journal").c_str(), 0);
}

db::Connection create_fresh_database(db::Connection& live, FreshDatabaseFile& file, StatementBounds bounds) {
  file.remove();
  std::error_code error;
  // Beneath the live file's folder, like every connection to it: a link planted at the name is refused.
  const db::DatabaseFile database = db::DatabaseFile::in(file.folder(), file.name(), error);
  if (error) throw CommandError(file.path().string(), error);
  std::optional<db::Connection> opened;
  try {
    opened.emplace(database.open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX));
  } catch (const db::SqlError& refused) {
    throw db::SqlError(db::explained(refused, database, file.path().string()), refused.code());
  }
  db::Connection fresh = std::move(*opened);
  // Made by now; from here it is synced and its writeback started through this descriptor.
  if (auto held = file.hold()) throw CommandError(file.path().string(), held);
  fresh.bound_statements(bounds);
  configure(fresh, live);

  const std::vector<SchemaObject> schema = schema_of(live);
  std::vector<SchemaObject> copied;
  for (const SchemaObject& object : schema) {
    if (object.type != "table" || object.name == kRestoreCommitTable) continue;
    fresh.exec(object.sql);
    if (rows_copied(object)) copied.push_back(object);
  }
  // Before the triggers, which belong to the rows' making, not to their copy.
  copy_kept_rows(fresh, live, copied);
  for (const SchemaObject& object : schema) {
    if (object.type != "table") fresh.exec(object.sql);
  }
  fresh.exec("PRAGMA user_version = " + pragma_value(live, "main.user_version"));
  fresh.exec("PRAGMA application_id = " + pragma_value(live, "main.application_id"));
  return fresh;
}

}  // namespace tz::backup
