/*
 * Finds image files that no database row names and deletes them. remove_unnamed_images opens the
 * database, checks that the three tables exist and gathers every file name the rows mention. It
 * then lists each image folder and unlinks the regular files that look like stored images but are
 * not in that set. Any failure along the way ends the work quietly.
 */
#include "shell/unnamed_images.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <regex>
#include <unordered_set>

#include "common/folder_listing.h"
#include "common/open_beneath.h"
#include "database/open_database_connection.h"

namespace tz::shell {
namespace {

// The names the page gives the images it stores: crypto.randomUUID() and the type's extension.
bool is_stored_image_name(const std::string& name) {
  // Only lowercase hex digits match, so a name in capitals or with another extension is never
  // removed.
  static const std::regex kStoredImage("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.(png|jpg|webp)");
  return std::regex_match(name, kStoredImage);
}

std::string last_component(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  // Both kinds of slash split a path, so "covers\\a.png" and "covers/a.png" both give "a.png".
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool has_image_tables(db::Connection& connection) {
  db::Statement statement = connection.prepare(
      "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('card_media', 'note_media', 'decks')");
  // All three tables must exist; a database with only some of them is left alone.
  return statement.step() && statement.integer_at(0) == 3;
}

// By the file's name alone, whatever folder a row writes before it: a file any row might mean stays.
std::unordered_set<std::string> named_file_names(db::Connection& connection) {
  db::Statement statement = connection.prepare(
      "SELECT relative_path FROM card_media UNION SELECT relative_path FROM note_media "
      "UNION SELECT cover_path FROM decks WHERE cover_path IS NOT NULL");
  std::unordered_set<std::string> names;
  while (statement.step()) names.insert(last_component(std::string(statement.text_at(0))));
  return names;
}

bool is_regular_file_at(const FileDescriptor& folder, const ListedEntry& entry) {
  // For DT_UNKNOWN the type is checked with fstatat, because some file systems report no type in
  // listings. Symlinks are not followed, so a link is never removed as a file.
  if (entry.type != DT_REG && entry.type != DT_UNKNOWN) return false;
  struct stat info {};
  return ::fstatat(folder.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

void remove_unnamed_in(const std::filesystem::path& path, const std::unordered_set<std::string>& named) {
  if (path.empty()) return;
  std::error_code error;
  std::string name;
  // The folder is opened through its parent's descriptor; a folder that is missing, or that cannot
  // be opened or listed, is skipped.
  FileDescriptor parent = find_holding_folder(path, name, error);
  if (error) return;
  FileDescriptor folder = open_folder_at(parent, name, error);
  if (error) return;
  std::vector<ListedEntry> entries;
  if (list_folder(folder, entries)) return;
  for (const ListedEntry& entry : entries) {
    if (!is_stored_image_name(entry.name) || named.contains(entry.name)) continue;
    // The result of unlinkat is not checked, so a file that cannot be removed simply stays.
    if (is_regular_file_at(folder, entry)) ::unlinkat(folder.get(), entry.name.c_str(), 0);
  }
}

}  // namespace

void remove_unnamed_images(const std::string& database_path, const DataLocation& location,
                           StatementBounds bounds) noexcept {
  // Nothing to clean when neither folder is set.
  if (location.card_media.empty() && location.deck_covers.empty()) return;
  try {
    db::Connection connection = open_database_connection(database_path, bounds);
    if (!has_image_tables(connection)) return;
    // Read once, before any file goes: a row that cannot be read keeps every file.
    std::unordered_set<std::string> named = named_file_names(connection);
    remove_unnamed_in(location.card_media, named);
    remove_unnamed_in(location.deck_covers, named);
  } catch (const std::exception&) {
    return;
  }
}

}  // namespace tz::shell
