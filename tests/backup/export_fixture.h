/*
 * Sets up a sample installation for the export tests and reads their archives back. Installation
 * derives its paths from one temporary folder, creates the database and both image folders, and
 * leaves exports absent so tests can check whether an export made it. fill_collection inserts the
 * rows through exec and writes the image files they name. read_archive parses a written archive,
 * checks each entry's CRC, and returns the names in archive order with the bytes by name.
 */
#pragma once

// A small installation for the export tests: a database from the fresh-install schema with three
// subject areas (one without decks), three decks (one outside any area), and image folders with
// the files the rows name.

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "backup/written_archive.h"
#include "database/sqlite.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"

namespace tz::backup::test_archive {

// dir must stay declared first, because members initialize in declaration order and the path
// members are built from it.
struct Installation {
  tz::testing::TempDir dir;
  std::filesystem::path database = dir / "tavori-learn.db";
  std::filesystem::path media = dir / "media";
  std::filesystem::path covers = dir / "deck-covers";
  std::filesystem::path exports = dir / "exports";

  // exports is deliberately not created here.
  Installation() {
    tz::testing::create_database(database);
    std::filesystem::create_directories(media);
    std::filesystem::create_directories(covers);
  }

  void exec(const std::string& sql) const {
    db::Connection connection(database.string(), SQLITE_OPEN_READWRITE);
    connection.exec("PRAGMA foreign_keys = ON");
    connection.exec(sql);
  }
};

// Spliced into c-anat's fsrs_state by the raw-string split below.
inline constexpr const char* kFsrsState =
    R"({"due":"2026-12-20T08:00:00.000Z","stability":3.2,"difficulty":5.1,"state":2})";

// Rows inserted out of their export order, so the reads' ORDER BY is what puts them in place.
inline void fill_collection(const Installation& installation) {
  // The card texts hold a literal newline and a tab, the JSON escaping cases. nm-anat's "a.png"
  // and cm-anat's "media/a.png" name the same file.
  installation.exec(std::string(R"SQL(
    INSERT INTO subject_areas (id, name, sort_order, created_at) VALUES
      ('sa-empty', 'Leer', 2, '2026-01-01T00:00:00.000Z'),
      ('sa-med', 'Medizin', 0, '2026-01-03T00:00:00.000Z'),
      ('sa-lang', 'Sprachen', 0, '2026-01-02T00:00:00.000Z');
    INSERT INTO decks (id, name, description, created_at, cover_path, cover_mime_type, cover_original_name,
                       subject_area_id, sort_order) VALUES
      ('d-loose', 'Lose', '', '2026-02-03T00:00:00.000Z', NULL, NULL, NULL, NULL, 0),
      ('d-anat', 'Anatomie', 'Herz & Kreislauf', '2026-02-01T00:00:00.000Z', 'deck-covers/c1.webp', 'image/webp',
       'Herz.webp', 'sa-med', 1),
      ('d-span', 'Spanisch', '', '2026-02-02T00:00:00.000Z', NULL, NULL, NULL, 'sa-lang', 0);
    INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES
      ('n-span', 'd-span', 'image-occlusion', '{"masks":[]}', '2026-03-02T00:00:00.000Z', '2026-03-02T00:00:00.000Z'),
      ('n-anat', 'd-anat', 'basic', '{"front":"Herz","back":"Cor"}', '2026-03-01T00:00:00.000Z',
       '2026-03-05T00:00:00.000Z');
    INSERT INTO cards (id, deck_id, front, back, created_at, fsrs_state, next_review_at, last_review_at, note_id,
                       template_key) VALUES
      ('c-loose', 'd-loose', 'Übung', 'Tab	und "Zitat"', '2026-03-03T00:00:00.000Z', NULL, NULL, NULL, NULL, 'basic'),
      ('c-anat', 'd-anat', 'Was ist "Cor"?
Herz', 'Cor', '2026-03-01T00:00:00.000Z', ')SQL") +
                    kFsrsState + R"SQL(', '2026-12-20T08:00:00.000Z',
       '2026-12-14T08:00:00.000Z', 'n-anat', 'basic'),
      ('c-span', 'd-span', 'Bild', 'Maske 1', '2026-03-02T00:00:00.000Z', NULL, NULL, NULL, 'n-span', 'mask-1');
    INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) VALUES
      ('r-3', 'c-anat', 4, '2026-12-14T08:00:00.000Z', '2026-12-20T08:00:00.000Z', 1, 2, '{"rating":4}'),
      ('r-1', 'c-anat', 3, '2026-12-10T08:00:00.000Z', '2026-12-11T08:00:00.000Z', 0, 1, '{"rating":3}'),
      ('r-2', 'c-span', 1, '2026-12-12T08:00:00.000Z', '2026-12-12T08:10:00.000Z', 0, 1, '{"rating":1}');
    INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name, sort_order) VALUES
      ('cm-span', 'c-span', 'back', 'media/b.png', 'image/png', 'b.png', 0),
      ('cm-anat', 'c-anat', 'front', 'media/a.png', 'image/png', 'Herz.png', 0);
    INSERT INTO note_media (id, note_id, role, relative_path, mime_type, original_name, sort_order) VALUES
      ('nm-span', 'n-span', 'image-occlusion-source', 'media/b.png', 'image/png', 'b.png', 0),
      ('nm-anat', 'n-anat', 'illustration', 'a.png', 'image/png', 'Herz.png', 0);
  )SQL");
  // The three files match the paths the rows name, under the media and covers folders.
  tz::testing::write_file(installation.media / "a.png", "PNG-a");
  tz::testing::write_file(installation.media / "b.png", std::string(70'000, 'b'));
  tz::testing::write_file(installation.covers / "c1.webp", "WEBP-c1");
}

// Entry names in archive order and their bytes, read back through the test-side parser.
struct ArchiveContents {
  std::vector<std::string> names;
  std::map<std::string, std::string> bytes;
};

inline ArchiveContents read_archive(const std::filesystem::path& path) {
  const std::string bytes = tz::testing::read_file(path);
  WrittenArchive archive = parse_written_archive(bytes);
  // Entry fields that every written entry must share are checked by this test-side helper.
  expect_fixed_entry_fields(archive);
  ArchiveContents contents;
  for (const auto& local : archive.local) {
    contents.names.push_back(local.name);
    std::string entry = entry_bytes(bytes, local);
    // A CRC mismatch is reported with the entry name but does not stop the read.
    EXPECT_EQ(crc_of(entry), local.crc32) << local.name;
    // A name occurring twice keeps both places in names but only its last bytes in the map.
    contents.bytes[local.name] = std::move(entry);
  }
  return contents;
}

// Names of everything in a folder, to show that a failed export left nothing behind.
inline std::vector<std::string> folder_listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // A folder that was never created lists as empty rather than throwing.
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // Sorted, because directory_iterator's order is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tz::backup::test_archive
