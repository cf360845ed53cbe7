#include "backup/restore_database.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "backup/backup_samples.h"
#include "backup/restore_fixture.h"
#include "common/command_error.h"
#include "database/open_database_connection.h"

namespace tz::backup::restore_test {
namespace {

struct RowsCase {
  const char* label;
  std::string scope;
  // Runs after the trim for the deck scope, so index 0 names the only deck, area or card left in
  // that case.
  std::function<void(BackupData&)> mutate;
  std::string message;                // "" for success
  std::string query;                  // checked after a success
  std::vector<std::string> expected;  // rows of the query
};

// coalesce turns a NULL area into the text NULL because the row reader builds a std::string from
// sqlite3_column_text, which yields a null pointer for SQL NULL; the deck id is pasted into the
// SQL, so it suits only fixed test ids.
std::string deck_of_area_query(const std::string& deck) {
  return "SELECT coalesce(subject_area_id, 'NULL') FROM decks WHERE id = '" + deck + "'";
}

// The rows written inside one transaction that is rolled back afterwards, against a live collection.
TEST(RestoreRowsTest, WritesTheRowsOrNamesTheRecordThatFailed) {
  // For a case with a query, expected lists the query's rows in order; a UNION ALL query gives its
  // two parts as two rows, such as d1's area id followed by a count or a name.
  const RowsCase cases[] = {
      {"a deck joins the live area of the same name in another case",
       "deck",
       [](BackupData& d) {
         // The only area differs from a live name just in letter case; the expected rows put d1 on
         // live area sa-med and leave two rows in subject_areas, so sa-new is not inserted.
         d.subject_areas = {{"sa-new", "medizin", 0, "t"}};
         d.decks[0].subject_area_id = "sa-new";
       },
       "",
       deck_of_area_query("d1") + " UNION ALL SELECT count(*) FROM subject_areas",
       {"sa-med", "2"}},
      {"the area with the same id wins over the one with the same name",
       "deck",
       [](BackupData& d) {
         // The id sa-lang is live under another name; the expected name Sprachen shows the live
         // row keeps its name and d1 points at it.
         d.subject_areas = {{"sa-lang", "Medizin", 0, "t"}};
         d.decks[0].subject_area_id = "sa-lang";
       },
       "",
       deck_of_area_query("d1") + " UNION ALL SELECT name FROM subject_areas WHERE id = 'sa-lang'",
       {"sa-lang", "Sprachen"}},
      {"an area found nowhere is inserted",
       "deck",
       [](BackupData& d) {
         d.subject_areas = {{"sa-new", "Chemie", 4, "t"}};
         d.decks[0].subject_area_id = "sa-new";
       },
       "",
       "SELECT name || sort_order FROM subject_areas WHERE id = 'sa-new'",
       {"Chemie4"}},
      {"a deck without area gets NULL and a card without template key gets basic",
       "deck",
       [](BackupData& d) {
         d.decks[0].subject_area_id.reset();
         d.cards[0].template_key.reset();
       },
       "",
       deck_of_area_query("d1") + " UNION ALL SELECT template_key FROM cards WHERE id = 'c1'",
       {"NULL", "basic"}},
      {"a deck whose area the backup lacks", "deck", [](BackupData& d) { d.decks[0].subject_area_id = "sa-gone"; },
       "Fachgebiet sa-gone fuer Deck d1 fehlt im Restore."},
      {"a deck backup without deck", "deck", [](BackupData& d) { d.decks.clear(); },
       "Einzeldeck-Backup enthaelt kein Deck."},
      {"a scope in another case", "Deck", [](BackupData&) {}, "Ungueltiger Backup-Umfang."},
      {"a card id the live collection has in another deck", "deck", [](BackupData& d) { d.cards[0].id = "c-loose"; },
       "Karte c-loose konnte nicht wiederhergestellt werden: UNIQUE constraint failed: cards.id"},
      {"a note of a deck that is not there", "deck", [](BackupData& d) { d.notes[0].deck_id = "d-elsewhere"; },
       "Kartennotiz n1 konnte nicht wiederhergestellt werden: FOREIGN KEY constraint failed"},
      {"an area name the live index holds under another id", "all",
       [](BackupData& d) { d.subject_areas[1].name = "MEDIZIN"; },
       "Fachgebiet sa2 konnte nicht wiederhergestellt werden: "
       "UNIQUE constraint failed: subject_areas.name"},
      {"all decks replace every row",
       "all",
       [](BackupData&) {},
       "",
       "SELECT (SELECT count(*) FROM decks) || (SELECT count(*) FROM cards) || (SELECT count(*) FROM subject_areas) || "
       "(SELECT daily_goal FROM app_settings)",
       {"22277"}},
  };
  // One live installation serves all cases; each case opens its own connection and transaction, so
  // every case starts from the same collection.
  tz::testing::TempDir dir;
  Installation live(dir / "live");
  fill_collection(live);

  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.label);
    LoadedBackup backup = samples::valid_backup();
    backup.manifest.scope = c.scope;
    // A "deck" scope keeps only the first entry of these lists, which the mutate lambdas and the
    // messages naming d1 and c1 rely on; other scopes keep the whole sample.
    if (c.scope == "deck") {
      backup.data.decks.resize(1);
      backup.data.subject_areas.resize(1);
      backup.data.cards.resize(1);
    }
    c.mutate(backup.data);

    db::Connection connection = open_database_connection(live.database.string());
    db::Transaction transaction(connection);
    std::string message;
    // Only CommandError becomes a message; any other exception leaves the loop and fails the test.
    try {
      restore_backup_rows(connection, backup.manifest, backup.data);
    } catch (const CommandError& error) {
      message = error.what();
    }
    EXPECT_EQ(message, c.message);
    // No row check after an error, which the message comparison already covered, nor for a success
    // case without a query.
    if (!message.empty() || c.query.empty()) continue;
    std::vector<std::string> rows;
    db::Statement query = connection.prepare(c.query);
    while (query.step()) rows.push_back(reinterpret_cast<const char*>(sqlite3_column_text(query.handle(), 0)));
    EXPECT_EQ(rows, c.expected);
  }
}

// Each slot row as one "slot reviews successful" text, ordered by slot so two fills of the table
// compare as equal vectors.
std::vector<std::string> quarter_hours(db::Connection& connection) {
  std::vector<std::string> rows;
  db::Statement query =
      connection.prepare("SELECT slot || ' ' || reviews || ' ' || successful FROM review_slots ORDER BY slot");
  while (query.step()) rows.push_back(reinterpret_cast<const char*>(sqlite3_column_text(query.handle(), 0)));
  return rows;
}

// The restore counts the reviews per quarter hour once after the rows; the schema's triggers, which count
// them review by review, must find the same rows for every kind of moment, counted or not.
TEST(RestoreRowsTest, CountsTheQuarterHoursOfEveryMomentAsTheTriggersDo) {
  const std::string moments[] = {
      "2026-12-14T08:00:00.000Z", "2026-12-14T08:14:59.999Z", "2026-12-14T08:15:00.000Z",
      "2024-02-29T12:00:00.000Z",  // a leap day
      "2023-02-29T12:00:00.000Z", "2100-02-29T12:00:00.000Z", "2026-04-31T12:00:00.000Z",
      "2026-12-14T24:00:00.000Z",  // days and hours that do not exist
      "1970-01-01T23:59:59.999Z", "1970-01-02T00:00:00.000Z", "2037-12-29T23:59:59.999Z",
      "2037-12-30T00:00:00.000Z",  // both ends of the range
      "2026-12-14T08:00:00Z",     "2026-12-14 08:00:00.000Z", "2026-12-14T08:00:00.000z", "", "gestern",
  };
  tz::testing::TempDir dir;
  Installation live(dir / "live");
  fill_collection(live);
  LoadedBackup backup = samples::valid_backup();
  backup.manifest.scope = "all";
  backup.data.reviews.clear();
  for (std::size_t i = 0; i < std::size(moments); ++i) {
    // Ids r0 to r16, all on card c1, with the third field cycling 1 to 4 through i % 4 so the
    // slots get mixed values.
    backup.data.reviews.push_back({"r" + std::to_string(i), "c1", static_cast<std::int64_t>(1 + i % 4), moments[i],
                                   "2026-12-20T08:00:00.000Z", 1, 2, "{}"});
  }

  db::Connection connection = open_database_connection(live.database.string());
  db::Transaction transaction(connection);
  restore_backup_rows(connection, backup.manifest, backup.data);
  const std::vector<std::string> restored = quarter_hours(connection);
  // The restored reviews are copied aside, both tables emptied and the reviews inserted again, so
  // only the triggers count them; review_slots is cleared after reviews so nothing the delete step
  // leaves there survives into the recount.
  connection.exec("CREATE TEMP TABLE restored_reviews AS SELECT * FROM reviews");
  connection.exec("DELETE FROM reviews");
  connection.exec("DELETE FROM review_slots");
  connection.exec("INSERT INTO reviews SELECT * FROM temp.restored_reviews");

  EXPECT_EQ(restored.size(), 5u);
  EXPECT_EQ(restored, quarter_hours(connection));
}

std::string first_value(db::Connection& connection, const std::string& sql) {
  db::Statement query = connection.prepare(sql);
  if (!query.step()) return "";
  const unsigned char* text = sqlite3_column_text(query.handle(), 0);
  return text == nullptr ? "" : reinterpret_cast<const char*>(text);
}

// A small cache and helper threads for the index builds only: the indexes are whole and the reads after
// them have the connection's own cache again.
TEST(RestoreRowsTest, BuildsTheIndexesWithTheirOwnSortSettingsAndGivesTheCacheBack) {
  tz::testing::TempDir dir;
  Installation live(dir / "live");
  fill_collection(live);
  LoadedBackup backup = samples::valid_backup();
  backup.manifest.scope = "all";
  // Sorted, comma-joined names of the reviews indexes, read before and after the restore to show
  // the set of indexes is unchanged.
  const std::string indexes =
      "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'index' "
      "AND tbl_name = 'reviews' ORDER BY name)";

  // Outlives the connection: closing a descriptor of the file drops the locks of the process on it.
  const FileDescriptor written(::open(live.database.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(written.valid());
  db::Connection connection = open_database_connection(live.database.string());
  // A negative cache_size is in KiB, so this sets 8192 KiB, unlike the 1024 KiB the restore asks
  // for during its index builds.
  connection.exec("PRAGMA cache_size = -8192");
  const std::string before = first_value(connection, indexes);
  db::Transaction transaction(connection);
  MemoryDataSource source(backup.data);
  restore_backup_rows(connection, backup.manifest, backup.data, source,
                      {.cache_kib = 1024, .sorter_threads = 2, .written_file = &written});

  EXPECT_EQ(first_value(connection, "PRAGMA cache_size"), "-8192");
  EXPECT_EQ(first_value(connection, "PRAGMA threads"), "0");
  EXPECT_EQ(first_value(connection, indexes), before);
  EXPECT_EQ(first_value(connection, "PRAGMA integrity_check"), "ok");
  // INDEXED BY makes the query fail to prepare when the index is missing, so this proves
  // idx_reviews_card_latest exists and is readable.
  EXPECT_EQ(first_value(connection, "SELECT count(*) FROM reviews INDEXED BY idx_reviews_card_latest"), "1");
}

}  // namespace
}  // namespace tz::backup::restore_test
