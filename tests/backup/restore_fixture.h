/*
 * Builds throwaway installations for the restore tests and records their whole state so it can be
 * compared. An Installation creates a database from the schema, beside a media folder and a covers
 * folder. fill_collection seeds rows and the image files those rows name. capture turns every
 * table and both folder trees into a World that compares with ==. ScopedTempFolder redirects
 * TMPDIR so staging_roots can list what a restore left behind, and restore_error runs
 * restore_backup and returns the CommandError text, or an empty string on success.
 */
#pragma once

// Installations for the restore tests: a database from the fresh-install schema beside its two
// image folders, a private temporary folder for the staging, and a snapshot of everything a
// restore may change, to compare before and after byte for byte.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backup/restore.h"
#include "backup/write_backup_snapshot.h"
#include "common/command_error.h"
#include "database/sqlite.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"

namespace tz::backup::restore_test {

namespace fs = std::filesystem;

// Points TMPDIR at a folder of the test for as long as it lives, so staging roots can be counted.
class ScopedTempFolder {
 public:
  explicit ScopedTempFolder(const fs::path& folder) {
    fs::create_directories(folder);
    // Remembers the earlier TMPDIR so the destructor can put it back; when none was set, the
    // destructor unsets the variable instead of leaving the test folder in place.
    if (const char* old = ::getenv("TMPDIR")) previous_ = old;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~ScopedTempFolder() {
    if (previous_) {
      ::setenv("TMPDIR", previous_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  // Copying is deleted so that only one object restores TMPDIR when it is destroyed.
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

 private:
  std::optional<std::string> previous_;
};

struct Installation {
  fs::path root;
  // Members are initialised in declaration order, so root, declared first, is set by the
  // constructor before database, media and covers are derived from it; moving root below them
  // would build these paths from an empty root.
  fs::path database = root / "tavori-learn.db";
  fs::path media = root / "media";
  fs::path covers = root / "deck-covers";

  explicit Installation(fs::path folder) : root(std::move(folder)) {
    fs::create_directories(root);
    tz::testing::create_database(database);
    fs::create_directories(media);
    fs::create_directories(covers);
  }

  void exec(const std::string& sql) const {
    db::Connection connection(database.string(), SQLITE_OPEN_READWRITE);
    connection.exec("PRAGMA foreign_keys = ON");
    connection.exec(sql);
  }

  // The default stamp and safety_backup's default file part are the same instant with ':' and '.'
  // turned into '-' ("14:53:23.123Z" becomes "14-53-23-123Z"), so a test using both defaults can
  // predict the safety backup's name.
  RestoreRequest request(const fs::path& source, std::string stamp = "2026-12-14T14:53:23.123Z") const {
    return {source.string(), database.string(), media.string(), covers.string(), std::move(stamp)};
  }

  fs::path safety_backup(const std::string& stamp_file_part = "2026-12-14T14-53-23-123Z") const {
    return root / ("tavori-learn-before-restore-" + stamp_file_part + ".tavori");
  }

  // export_all and export_deck differ only in the last argument: nullopt snapshots the whole
  // collection, while a deck id limits the snapshot to that deck; both use a fixed export time.
  fs::path export_all(const fs::path& target) const {
    write_backup_snapshot(database.string(), media.string(), covers.string(), target.string(),
                          "2026-12-14T10:00:00.000Z", std::nullopt);
    return target;
  }

  fs::path export_deck(const fs::path& target, const std::string& deck_id) const {
    write_backup_snapshot(database.string(), media.string(), covers.string(), target.string(),
                          "2026-12-14T10:00:00.000Z", deck_id);
    return target;
  }
};

// Two areas, three decks with notes, cards, reviews and images, and settings that differ from the
// defaults, so a restore that touches them shows.
inline void fill_collection(const Installation& installation, const std::string& prefix = "") {
  // Quotes a name with the prefix in front, e.g. prefix "x-" turns sa-med into 'x-sa-med', so a
  // second collection filled with another prefix gets distinct ids, names and image paths.
  auto id = [&](const std::string& name) { return "'" + prefix + name + "'"; };
  installation.exec(
      "INSERT INTO subject_areas (id, name, sort_order, created_at) VALUES "
      "(" +
      id("sa-med") + ", '" + prefix +
      "Medizin', 0, '2026-01-01T00:00:00.000Z'),"
      "(" +
      id("sa-lang") + ", '" + prefix +
      "Sprachen', 1, '2026-01-02T00:00:00.000Z');"
      "INSERT INTO decks (id, name, description, created_at, cover_path, cover_mime_type, cover_original_name, "
      "subject_area_id, sort_order) VALUES "
      "(" +
      id("d-anat") + ", 'Anatomie', 'Herz', '2026-02-01T00:00:00.000Z', 'deck-covers/" + prefix +
      "anat.webp', 'image/webp', 'anat.webp', " + id("sa-med") +
      ", 0),"
      "(" +
      id("d-span") + ", 'Spanisch', '', '2026-02-02T00:00:00.000Z', NULL, NULL, NULL, " + id("sa-lang") +
      ", 0),"
      "(" +
      id("d-loose") + ", 'Lose', '', '2026-02-03T00:00:00.000Z', 'deck-covers/" + prefix +
      "loose.png', 'image/png', 'loose.png', NULL, 1);"
      "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES "
      "(" +
      id("n-anat") + ", " + id("d-anat") +
      ", 'basic', '{\"front\":\"Herz\"}', '2026-03-01T00:00:00.000Z', "
      "'2026-03-01T00:00:00.000Z'),"
      "(" +
      id("n-span") + ", " + id("d-span") +
      ", 'image-occlusion', '{\"masks\":[]}', '2026-03-02T00:00:00.000Z', "
      "'2026-03-02T00:00:00.000Z');"
      "INSERT INTO cards (id, deck_id, front, back, created_at, fsrs_state, next_review_at, last_review_at, note_id, "
      "template_key) VALUES "
      "(" +
      id("c-anat") + ", " + id("d-anat") +
      ", 'Herz', 'Cor', '2026-03-01T00:00:00.000Z', '{\"state\":2}', "
      "'2026-12-20T08:00:00.000Z', '2026-12-14T08:00:00.000Z', " +
      id("n-anat") +
      ", 'basic'),"
      "(" +
      id("c-span") + ", " + id("d-span") + ", 'Bild', 'Maske', '2026-03-02T00:00:00.000Z', NULL, NULL, NULL, " +
      id("n-span") +
      ", 'mask-1'),"
      "(" +
      id("c-loose") + ", " + id("d-loose") +
      ", 'Übung', 'Tab\tund \"Zitat\"', '2026-03-03T00:00:00.000Z', NULL, "
      "NULL, NULL, NULL, 'basic');"
      "INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) "
      "VALUES "
      "(" +
      id("r-1") + ", " + id("c-anat") +
      ", 3, '2026-12-10T08:00:00.000Z', '2026-12-11T08:00:00.000Z', 0, 1, "
      "'{\"rating\":3}'),"
      "(" +
      id("r-2") + ", " + id("c-span") +
      ", 1, '2026-12-12T08:00:00.000Z', '2026-12-12T08:10:00.000Z', 0, 1, "
      "'{\"rating\":1}');"
      "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name, sort_order) VALUES "
      "(" +
      id("cm-anat") + ", " + id("c-anat") + ", 'front', 'media/" + prefix +
      "anat.png', 'image/png', 'a.png', 0),"
      "(" +
      id("cm-loose") + ", " + id("c-loose") + ", 'back', 'media/" + prefix +
      "sub/loose.png', 'image/png', 'l.png', 0);"
      "INSERT INTO note_media (id, note_id, role, relative_path, mime_type, original_name, sort_order) VALUES "
      "(" +
      id("nm-span") + ", " + id("n-span") + ", 'image-occlusion-source', '" + prefix +
      "span.png', 'image/png', 's.png', 0);"
      "UPDATE app_settings SET daily_goal = 77, language = 'en', theme = 'light';");
  // These files match the paths in the rows above. card_media paths carry a media/ prefix and
  // note_media's path does not, yet all three files go under installation.media. The loose image
  // is 3000 bytes plus the prefix, inside a subfolder.
  tz::testing::write_file(installation.media / (prefix + "anat.png"), "PNG anat " + prefix);
  tz::testing::write_file(installation.media / (prefix + "sub") / "loose.png", std::string(3000, 'l') + prefix);
  tz::testing::write_file(installation.media / (prefix + "span.png"), "PNG span " + prefix);
  tz::testing::write_file(installation.covers / (prefix + "anat.webp"), "WEBP anat " + prefix);
  tz::testing::write_file(installation.covers / (prefix + "loose.png"), "PNG loose cover " + prefix);
}

// Every table of the database (schema included) and both image trees.
struct World {
  // Keyed by table name, plus sqlite_master for the schema; each row is rendered as one string.
  std::map<std::string, std::vector<std::string>> tables;
  std::optional<std::map<std::string, std::string>> media;  // nullopt when the folder does not exist
  std::optional<std::map<std::string, std::string>> covers;

  // The defaulted equality compares all three members, so a single == checks the rows and both
  // trees.
  bool operator==(const World&) const = default;
};

inline std::string render_value(sqlite3_stmt* statement, int column) {
  // Tags each value with its storage class, so integer 1 ("I1") and text '1' ("T'1'") never
  // compare equal. Any other type, blobs included, takes the text branch with its byte count, so
  // embedded zero bytes are kept.
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
      return "NULL";
    case SQLITE_INTEGER:
      return "I" + std::to_string(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
      return "R" + std::to_string(sqlite3_column_double(statement, column));
    default: {
      auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return "T'" + std::string(text, sqlite3_column_bytes(statement, column)) + "'";
    }
  }
}

inline std::vector<std::string> dump_rows(db::Connection& connection, const std::string& sql) {
  std::vector<std::string> rows;
  db::Statement statement = connection.prepare(sql);
  while (statement.step()) {
    std::string row;
    // Every column ends in "|", e.g. a row (NULL, 3) becomes "NULL|I3|".
    for (int i = 0; i < statement.column_count(); ++i) row += render_value(statement.handle(), i) + "|";
    rows.push_back(row);
  }
  return rows;
}

inline std::optional<std::map<std::string, std::string>> capture_tree(const fs::path& folder) {
  // A missing folder yields nullopt rather than an empty map, so a World tells a removed folder
  // apart from an emptied one.
  if (!fs::exists(folder)) return std::nullopt;
  std::map<std::string, std::string> tree;
  // When the path is a file rather than a folder, the tree holds one entry under the empty key,
  // with the content prefixed by "file:".
  if (!fs::is_directory(folder)) {
    tree[""] = "file:" + tz::testing::read_file(folder);
    return tree;
  }
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string relative = fs::relative(entry.path(), folder).string();
    // Keys are paths relative to the folder, and subfolders are recorded as "<folder>", so an
    // empty subfolder appearing or vanishing still changes the tree.
    tree[relative] = entry.is_directory() ? "<folder>" : tz::testing::read_file(entry.path());
  }
  return tree;
}

inline World capture(const Installation& installation) {
  World world;
  db::Connection connection(installation.database.string(), SQLITE_OPEN_READONLY);
  // Schema rows, ordered by name, record every table, index and trigger definition, so a changed
  // schema shows even when the rows match.
  world.tables["sqlite_master"] =
      dump_rows(connection, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name");
  std::vector<std::string> tables;
  {
    db::Statement names = connection.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (names.step()) tables.push_back(names.text("name"));
  }
  for (const std::string& table : tables)
    world.tables[table] = dump_rows(connection, "SELECT * FROM \"" + table + "\" ORDER BY 1");
  world.media = capture_tree(installation.media);
  world.covers = capture_tree(installation.covers);
  return world;
}

// Staging roots left in a temporary folder.
inline std::vector<std::string> staging_roots(const fs::path& temp_folder) {
  std::vector<std::string> roots;
  if (!fs::exists(temp_folder)) return roots;
  for (const auto& entry : fs::directory_iterator(temp_folder)) {
    std::string name = entry.path().filename().string();
    // rfind from position 0 can only match at the start, so this is a prefix test. A missing
    // temporary folder gives an empty list.
    if (name.rfind("tavori-learn-restore-", 0) == 0) roots.push_back(name);
  }
  return roots;
}

// Only CommandError is caught, so any other exception propagates out of the test. Success returns
// an empty string, so tests compare the result against "".
inline std::string restore_error(const RestoreRequest& request, const RestoreHooks& hooks = {}) {
  try {
    restore_backup(request, hooks);
    return "";
  } catch (const CommandError& error) {
    return error.what();
  }
}

}  // namespace tz::backup::restore_test
