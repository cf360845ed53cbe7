/*
 * Replaces a database's learning rows with a backup's, either all of them or one deck, on a
 * connection whose transaction the caller holds. restore_backup_rows clears the old rows, drops
 * the derived-row triggers and the plain indexes of tables the clear left empty, then inserts
 * subject areas, decks, the notes, cards and reviews streamed from a BackupDataSource, and the
 * media rows. It then builds the dropped indexes again under temporary sorter settings, refills
 * the derived rows, creates the triggers again and runs the foreign key check. Each SQL failure
 * becomes a CommandError with a German message, which ends the restore at that step.
 */
#include "backup/restore_database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backup/backup_fields.h"
#include "common/command_error.h"
#include "common/durable.h"

namespace tz::backup {
namespace {

using SubjectAreaMap = std::unordered_map<std::string, std::string>;

// Turns the library error into a CommandError carrying the page's context; being noreturn lets a
// catch block end with it where a value would otherwise have to be returned.
[[noreturn]] void fail(std::string_view context, const db::SqlError& error) { throw CommandError(context, error); }

// One prepared insert, run once per record; a failure names the record.
class RowInserter {
 public:
  // Keeps the SQL and the label as views, so the strings they point to must outlive the inserter;
  // callers hold the SQL in a local or, in NoteCardReviewRows, in a member built first.
  RowInserter(db::Connection& connection, std::string_view sql, std::string_view label)
      : connection_(connection), sql_(sql), label_(label) {}

  // Record needs an id that joins a std::string, since the error message names it. The catch also
  // covers the prepare, so a statement that fails to prepare is reported under the first record's
  // id.
  template <class Record, class Bind>
  void insert(const Record& record, Bind&& bind) {
    try {
      // Prepared on the first record only, so an empty list prepares nothing and a long one
      // prepares once.
      if (!statement_) statement_.emplace(connection_.prepare(sql_));
      // Puts the statement back to its start so the same prepared statement can run again for the
      // next record.
      statement_->reset();
      bind(*statement_, record);
      statement_->run();
    } catch (const db::SqlError& error) {
      // For example, label "Karte" and id "c1" give "Karte c1 konnte nicht wiederhergestellt
      // werden".
      fail(std::string(label_) + " " + record.id + " konnte nicht wiederhergestellt werden", error);
    }
  }

 private:
  db::Connection& connection_;
  std::string_view sql_;
  std::string_view label_;
  // Stays empty until the first insert.
  std::optional<db::Statement> statement_;
};

// One inserter for the whole list, so every record reuses one prepared statement.
template <class Record, class Bind>
void insert_each(db::Connection& connection, std::string_view sql, const std::vector<Record>& records,
                 std::string_view label, Bind&& bind) {
  RowInserter inserter(connection, sql, label);
  for (const Record& record : records) inserter.insert(record, bind);
}

// Binds every member to its parameter in backup_insert_sql.
template <class Record>
void bind_record(db::Statement& statement, const Record& record) {
  // Parameters count from 1 in the order for_each_backup_field visits the members: the first
  // member binds ?1, the third ?3; backup_insert_sql must list its columns in that same order.
  int parameter = 0;
  for_each_backup_field<Record>([&](const auto& field) { statement.bind(++parameter, record.*field.member); });
}

template <class Record>
void insert_records(db::Connection& connection, std::string_view table, const std::vector<Record>& records,
                    std::string_view label) {
  // The SQL lives in this frame for the whole insert_each call, which the inserter's view needs.
  const std::string sql = backup_insert_sql<Record>(table);
  insert_each(connection, sql, records, label, bind_record<Record>);
}

// Runs each delete in turn and stops at the first that fails. Reviews and media go before cards
// and notes, and decks before subject_areas. In a full restore the derived triggers are already
// dropped, so these deletes fire none of them.
void clear_all(db::Connection& connection) {
  static constexpr std::string_view kDeletes[] = {
      "DELETE FROM reviews",    "DELETE FROM card_media", "DELETE FROM note_media",    "DELETE FROM cards",
      "DELETE FROM card_notes", "DELETE FROM decks",      "DELETE FROM subject_areas",
  };
  for (std::string_view sql : kDeletes) {
    try {
      connection.exec(sql);
    } catch (const db::SqlError& error) {
      fail("Bestehende Lerndaten konnten nicht vorbereitet werden", error);
    }
  }
}

// Only the first deck's id is deleted; rows of every other deck stay.
void clear_deck(db::Connection& connection, const BackupData& data) {
  // A deck backup without a deck is refused before anything is deleted.
  if (data.decks.empty()) throw CommandError("Einzeldeck-Backup enthaelt kein Deck.");
  try {
    // The schema's cascades and its note trigger remove the deck's notes, cards, reviews and images.
    connection.prepare("DELETE FROM decks WHERE id = ?1").bind(1, data.decks.front().id).run();
  } catch (const db::SqlError& error) {
    fail("Bestehendes Deck konnte nicht vorbereitet werden", error);
  }
}

// The id of an area the deck can join instead of a new one: the same id first, else the same name.
std::optional<std::string> find_existing_area(db::Connection& connection, const BackupSubjectArea& area) {
  // Held in an optional so the prepared query outlives the first try block and its row can be read
  // in the second.
  std::optional<db::Statement> query;
  bool found = false;
  try {
    // The id match sorts first because (id = ?3) is 1 for it and 0 for a name match; names compare
    // without regard to ASCII case. With areas "a1" named "Chemie" and "x9" named "Mathe", a
    // backup area "a1" named "mathe" gets "a1".
    query.emplace(connection.prepare(
        "SELECT id FROM subject_areas WHERE id = ?1 OR name = ?2 COLLATE NOCASE ORDER BY (id = ?3) DESC LIMIT 1"));
    query->bind(1, area.id).bind(2, area.name).bind(3, area.id);
    found = query->step();
  } catch (const db::SqlError& error) {
    fail("Vorhandenes Fachgebiet konnte nicht geprueft werden", error);
  }
  // No area with that id or name: the caller inserts the backup's own.
  if (!found) return std::nullopt;
  try {
    // The id of the single row the LIMIT kept.
    return query->text("id");
  } catch (const db::SqlError& error) {
    fail("Vorhandenes Fachgebiet konnte nicht gelesen werden", error);
  }
}

// Returns a map from each backup area id to the id the decks must use. In a full restore every
// area is inserted and maps to itself. In a deck restore an area found by id or name is reused and
// nothing is inserted for it: backup area "b7" named "Biologie" beside an existing "x2" named
// "biologie" maps b7 to x2.
SubjectAreaMap restore_subject_areas(db::Connection& connection, const BackupData& data, bool deck_scope) {
  SubjectAreaMap mapped;
  const std::string sql = backup_insert_sql<BackupSubjectArea>("subject_areas");
  RowInserter inserter(connection, sql, "Fachgebiet");
  for (const BackupSubjectArea& area : data.subject_areas) {
    if (deck_scope) {
      if (auto existing = find_existing_area(connection, area)) {
        mapped[area.id] = *existing;
        continue;
      }
    }
    inserter.insert(area, bind_record<BackupSubjectArea>);
    mapped[area.id] = area.id;
  }
  return mapped;
}

// A deck whose area is missing from the map stops the restore with a CommandError naming both ids;
// a deck without an area keeps area empty and binds that.
void restore_decks(db::Connection& connection, const BackupData& data, const SubjectAreaMap& areas) {
  const std::string sql = backup_insert_sql<BackupDeck>("decks");
  RowInserter inserter(connection, sql, "Deck");
  for (const BackupDeck& deck : data.decks) {
    std::optional<std::string> area;
    if (deck.subject_area_id) {
      auto mapped = areas.find(*deck.subject_area_id);
      if (mapped == areas.end()) {
        throw CommandError("Fachgebiet " + *deck.subject_area_id + " fuer Deck " + deck.id + " fehlt im Restore.");
      }
      area = mapped->second;
    }
    // The deck joins the area it was mapped to, which in a deck backup may be one already there.
    inserter.insert(deck, [&](db::Statement& s, const BackupDeck& d) {
      bind_record(s, d);
      // Overwrites the area parameter that bind_record just bound with the backup's own id;
      // backup_parameter_of gives the number of that member's parameter.
      s.bind(backup_parameter_of<&BackupDeck::subject_area_id, BackupDeck>(), area);
    });
  }
}

// A card without a template_key is written with "basic" in its place.
void bind_card(db::Statement& s, const BackupCard& c) {
  bind_record(s, c);
  s.bind(backup_parameter_of<&BackupCard::template_key, BackupCard>(), c.template_key.value_or("basic"));
}

// Writes notes, cards and reviews as the source hands them on, each with its own statement.
class NoteCardReviewRows : public BackupRecordVisitor {
 public:
  // The SQL strings are declared before the inserters, so they are built first and the inserters'
  // views point at strings that already exist and live as long as they do.
  explicit NoteCardReviewRows(db::Connection& connection)
      : note_sql_(backup_insert_sql<BackupNote>("card_notes")),
        card_sql_(backup_insert_sql<BackupCard>("cards")),
        review_sql_(backup_insert_sql<BackupReview>("reviews")),
        notes_(connection, note_sql_, "Kartennotiz"),
        cards_(connection, card_sql_, "Karte"),
        reviews_(connection, review_sql_, "Wiederholung") {}

  void visit(const BackupNote& note) override { notes_.insert(note, bind_record<BackupNote>); }
  void visit(const BackupCard& card) override { cards_.insert(card, bind_card); }
  void visit(const BackupReview& review) override { reviews_.insert(review, bind_record<BackupReview>); }
  // The other kinds are written from BackupData by restore_subject_areas, restore_decks and
  // restore_media_rows, so here they are passed over.
  void visit(const BackupSubjectArea&) override {}
  void visit(const BackupDeck&) override {}
  void visit(const BackupCardMedia&) override {}
  void visit(const BackupNoteMedia&) override {}

 private:
  std::string note_sql_, card_sql_, review_sql_;
  RowInserter notes_, cards_, reviews_;
};

// The bounds handed to each_record_of; whatever records the source yields for them reach
// NoteCardReviewRows, whose visits for other kinds do nothing.
constexpr std::size_t kNotesList = 2;
constexpr std::size_t kReviewsList = 4;

// Notes, cards and reviews come from the source, not from BackupData, so the source decides how
// they are read; the other kinds come from data.
void restore_notes_and_cards(db::Connection& connection, BackupDataSource& source) {
  NoteCardReviewRows rows(connection);
  source.each_record_of(kNotesList, kReviewsList, rows);
}

// Runs after the notes and cards; card_media first, then note_media.
void restore_media_rows(db::Connection& connection, const BackupData& data) {
  insert_records(connection, "card_media", data.card_media, "Kartenmedium");
  insert_records(connection, "note_media", data.note_media, "Notizmedium");
}

// An index or trigger the restore drops and later creates again from its own SQL.
struct DroppedObject {
  std::string name;
  std::string sql;
};

// One row is enough to decide, so the LIMIT stops the scan at the first. The table name is joined
// into the SQL; it is called only with the constant names below.
bool is_empty(db::Connection& connection, std::string_view table) {
  return !connection.prepare("SELECT 1 FROM " + std::string(table) + " LIMIT 1").step();
}

// On a table that the clear left empty, updating every index row by row costs far more than one
// sorted build at the end; the same statements build them again inside the same transaction, so a
// failure anywhere rolls the drop back too. Unique indexes stay: they decide which insert fails.
std::vector<DroppedObject> drop_indexes_of_empty_tables(db::Connection& connection) {
  // Only these tables can lose indexes; subject_areas and decks keep theirs. In a deck restore a
  // table that still holds other decks' rows is not empty and keeps its indexes.
  static constexpr std::string_view kFilledTables[] = {"card_notes", "cards", "reviews", "card_media", "note_media"};
  std::vector<DroppedObject> dropped;
  try {
    for (std::string_view table : kFilledTables) {
      if (!is_empty(connection, table)) continue;
      // In SQLite's index list, origin 'c' marks indexes made by CREATE INDEX, not by a UNIQUE or
      // PRIMARY KEY constraint; a NULL sql marks an automatic index, which could not be created
      // again.
      db::Statement indexes = connection.prepare(
          "SELECT m.name, m.sql FROM sqlite_master m JOIN pragma_index_list(m.tbl_name) l ON l.name = m.name "
          "WHERE m.type = 'index' AND m.tbl_name = ?1 AND l.origin = 'c' AND l.\"unique\" = 0 AND m.sql IS NOT NULL "
          "ORDER BY m.name");
      indexes.bind(1, table);
      while (indexes.step()) dropped.push_back({indexes.text("name"), indexes.text("sql")});
    }
    // The drops run only after every table's list is read, so no listing statement is open while
    // the schema changes.
    for (const DroppedObject& index : dropped) connection.exec("DROP INDEX " + quoted_identifier(index.name));
  } catch (const db::SqlError& error) {
    fail("Bestehende Lerndaten konnten nicht vorbereitet werden", error);
  }
  return dropped;
}

std::int64_t pragma_number(db::Connection& connection, std::string_view pragma) {
  db::Statement statement = connection.prepare("PRAGMA " + std::string(pragma));
  return statement.step() ? sqlite3_column_int64(statement.handle(), 0) : 0;
}

// SQLite's sorter keeps a sort in memory up to the page cache's size and sorts it on the calling
// thread; with a small cache it cuts the keys into runs that its helper threads sort and merge side by
// side. The cache the inserts had comes back for the reads that follow.
class IndexBuildConnection {
 public:
  IndexBuildConnection(db::Connection& connection, const IndexBuildSettings& settings) : connection_(connection) {
    if (settings.cache_kib <= 0) return;
    cache_size_ = pragma_number(connection, "cache_size");
    threads_ = pragma_number(connection, "threads");
    connection.exec("PRAGMA cache_size = -" + std::to_string(settings.cache_kib));
    connection.exec("PRAGMA threads = " + std::to_string(settings.sorter_threads));
  }
  // Also runs when an index build throws, since the object lives inside the build's try block.
  // Errors are swallowed because a destructor that throws while an exception is in flight ends the
  // program.
  ~IndexBuildConnection() {
    if (!cache_size_) return;
    try {
      connection_.exec("PRAGMA threads = " + std::to_string(threads_));
      connection_.exec("PRAGMA cache_size = " + std::to_string(*cache_size_));
    } catch (const db::SqlError&) {
    }
  }
  IndexBuildConnection(const IndexBuildConnection&) = delete;
  IndexBuildConnection& operator=(const IndexBuildConnection&) = delete;

 private:
  db::Connection& connection_;
  // Set only when the settings were changed; its presence is what tells the destructor to restore.
  std::optional<std::int64_t> cache_size_;
  std::int64_t threads_ = 0;
};

// Creates each dropped index again from its saved CREATE statement, in name order. The settings
// are put back before fail runs, and writeback starts only after every index is built.
void build_deferred_indexes(db::Connection& connection, const std::vector<DroppedObject>& indexes,
                            const IndexBuildSettings& settings) {
  try {
    IndexBuildConnection building(connection, settings);
    for (const DroppedObject& index : indexes) connection.exec(index.sql);
  } catch (const db::SqlError& error) {
    fail("Restore-Indizes konnten nicht aufgebaut werden", error);
  }
  // With a small cache most pages are in the file by now; the disk writes them while the derived
  // rows, the checks and the images follow, and the commit's sync waits for less.
  if (settings.written_file != nullptr) start_writeback(*settings.written_file);
}

// The derived rows (the statistics' card_review_facts, the cards per deck, the reviews per rating, the spans of review
// moments and the reviews per quarter hour) follow
// every card and review through triggers. A restore would pay them on every row it writes (and a full one on
// every row it clears), so it drops them, rebuilds the rows once after the rows and indexes are in place,
// and creates the triggers again, all inside the same transaction. The backup never holds these rows.
constexpr std::string_view kDerivedTriggers =
    "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND (name GLOB 'trg_card_review_facts_*' OR "
    "name GLOB 'trg_deck_card_counts_*' OR name GLOB 'trg_review_rating_counts_*' OR name GLOB 'trg_review_spans_*' OR "
    "name GLOB 'trg_review_slots_*') ORDER BY name";

// Gathers every matching trigger before dropping any; the returned SQL is what
// rebuild_derived_rows runs to create them again.
std::vector<DroppedObject> drop_derived_triggers(db::Connection& connection) {
  std::vector<DroppedObject> dropped;
  try {
    db::Statement triggers = connection.prepare(kDerivedTriggers);
    while (triggers.step()) dropped.push_back({triggers.text("name"), triggers.text("sql")});
    for (const DroppedObject& trigger : dropped) connection.exec("DROP TRIGGER " + quoted_identifier(trigger.name));
  } catch (const db::SqlError& error) {
    fail("Bestehende Lerndaten konnten nicht vorbereitet werden", error);
  }
  return dropped;
}

// True when sqlite_master holds an object of that type and name.
bool has_schema_object(db::Connection& connection, std::string_view type, std::string_view name) {
  db::Statement object = connection.prepare("SELECT 1 FROM sqlite_master WHERE type = ?1 AND name = ?2");
  object.bind(1, type).bind(2, name);
  return object.step();
}

// A schema without the view has no card_review_facts to refill, and refill_derived_rows skips
// them.
bool has_derived_rows(db::Connection& connection) {
  return has_schema_object(connection, "view", "card_review_facts_source");
}

// The ranged reviews per quarter hour, counted again as the schema's fill counts them. They are the reviews
// in the range that idx_reviews_unranged_days does not hold (its condition is the negation of the fill's),
// so the moment checks run on the few unranged reviews only instead of on every review.
constexpr std::string_view kReviewSlotsFill =
    "INSERT INTO review_slots (slot, reviews, successful) SELECT (unixepoch(reviewed_at) * 1000 + "
    "CAST(substr(reviewed_at, 21, 3) AS INTEGER)) / 900000, COUNT(*), SUM(rating >= 3) FROM reviews WHERE "
    "reviewed_at >= '1970-01-02T00:00:00.000Z' AND reviewed_at < '2037-12-30T00:00:00.000Z' AND rowid NOT IN "
    "(SELECT rowid FROM reviews WHERE NOT (((typeof(reviewed_at) = 'text' AND reviewed_at GLOB "
    "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND "
    "substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND "
    "(substr(reviewed_at, 9, 2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND "
    "substr(reviewed_at, 6, 2) <> '02') OR (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, "
    "2) IN ('01', '03', '05', '07', '08', '10', '12')))) OR (typeof(reviewed_at) = 'text' AND reviewed_at "
    "GLOB '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND "
    "substr(reviewed_at, 12, 2) < '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND "
    "(CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 100 <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) "
    "% 400 = 0))) AND reviewed_at >= '1970-01-02T00:00:00.000Z' AND reviewed_at < '2037-12-30T00:00:00.000Z')) "
    "GROUP BY 1";

// The spans of ranged review moments, worked out again from those counts as the schema's fill does.
constexpr std::string_view kReviewSpansFill =
    "INSERT INTO review_spans (first_at, last_at) SELECT (SELECT reviewed_at FROM reviews WHERE "
    "reviewed_at >= strftime('%Y-%m-%dT%H:%M:%fZ', (opening) * 900000 / 1000.0, 'unixepoch') AND "
    "(reviewed_at >= '1970-01-02T00:00:00.000Z' AND reviewed_at < '2037-12-30T00:00:00.000Z' AND "
    "((typeof(reviewed_at) = 'text' AND reviewed_at GLOB "
    "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND "
    "substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND "
    "(substr(reviewed_at, 9, 2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND "
    "substr(reviewed_at, 6, 2) <> '02') OR (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, "
    "2) IN ('01', '03', '05', '07', '08', '10', '12')))) OR (typeof(reviewed_at) = 'text' AND reviewed_at "
    "GLOB '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND "
    "substr(reviewed_at, 12, 2) < '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND "
    "(CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 100 <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) "
    "% 400 = 0)))) ORDER BY reviewed_at ASC LIMIT 1), (SELECT reviewed_at FROM reviews WHERE reviewed_at "
    "< strftime('%Y-%m-%dT%H:%M:%fZ', (closing) * 900000 / 1000.0, 'unixepoch') AND (reviewed_at >= "
    "'1970-01-02T00:00:00.000Z' AND reviewed_at < '2037-12-30T00:00:00.000Z' AND ((typeof(reviewed_at) = "
    "'text' AND reviewed_at GLOB "
    "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND "
    "substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND "
    "(substr(reviewed_at, 9, 2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND "
    "substr(reviewed_at, 6, 2) <> '02') OR (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, "
    "2) IN ('01', '03', '05', '07', '08', '10', '12')))) OR (typeof(reviewed_at) = 'text' AND reviewed_at "
    "GLOB '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND "
    "substr(reviewed_at, 12, 2) < '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND "
    "(CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 100 <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) "
    "% 400 = 0)))) ORDER BY reviewed_at DESC LIMIT 1) FROM (SELECT slot AS opening, COALESCE(LEAD(slot) "
    "OVER (ORDER BY slot), (SELECT MAX(slot) FROM review_slots) + 1) AS closing FROM (SELECT slot, "
    "LAG(slot) OVER (ORDER BY slot) AS previous FROM review_slots) AS kept WHERE previous IS NULL OR slot "
    "- previous > 80 OR (slot - previous >= 79 AND (unixepoch((SELECT reviewed_at FROM reviews WHERE "
    "reviewed_at >= strftime('%Y-%m-%dT%H:%M:%fZ', (slot) * 900000 / 1000.0, 'unixepoch') AND "
    "(reviewed_at >= '1970-01-02T00:00:00.000Z' AND reviewed_at < '2037-12-30T00:00:00.000Z' AND "
    "((typeof(reviewed_at) = 'text' AND reviewed_at GLOB "
    "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND "
    "substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND "
    "(substr(reviewed_at, 9, 2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND "
    "substr(reviewed_at, 6, 2) <> '02') OR (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, "
    "2) IN ('01', '03', '05', '07', '08', '10', '12')))) OR (typeof(reviewed_at) = 'text' AND reviewed_at "
    "GLOB '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND "
    "substr(reviewed_at, 12, 2) < '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND "
    "(CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 100 <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) "
    "% 400 = 0)))) ORDER BY reviewed_at ASC LIMIT 1)) * 1000 + CAST(substr((SELECT reviewed_at FROM "
    "reviews WHERE reviewed_at >= strftime('%Y-%m-%dT%H:%M:%fZ', (slot) * 900000 / 1000.0, 'unixepoch') "
    "AND (reviewed_at >= '1970-01-02T00:00:00.000Z' AND reviewed_at < '2037-12-30T00:00:00.000Z' AND "
    "((typeof(reviewed_at) = 'text' AND reviewed_at GLOB "
    "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND "
    "substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND "
    "(substr(reviewed_at, 9, 2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND "
    "substr(reviewed_at, 6, 2) <> '02') OR (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, "
    "2) IN ('01', '03', '05', '07', '08', '10', '12')))) OR (typeof(reviewed_at) = 'text' AND reviewed_at "
    "GLOB '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND "
    "substr(reviewed_at, 12, 2) < '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND "
    "(CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 100 <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) "
    "% 400 = 0)))) ORDER BY reviewed_at ASC LIMIT 1), 21, 3) AS INTEGER)) - (unixepoch((SELECT "
    "reviewed_at FROM reviews WHERE reviewed_at < strftime('%Y-%m-%dT%H:%M:%fZ', (previous + 1) * 900000 "
    "/ 1000.0, 'unixepoch') AND (reviewed_at >= '1970-01-02T00:00:00.000Z' AND reviewed_at < "
    "'2037-12-30T00:00:00.000Z' AND ((typeof(reviewed_at) = 'text' AND reviewed_at GLOB "
    "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND "
    "substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND "
    "(substr(reviewed_at, 9, 2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND "
    "substr(reviewed_at, 6, 2) <> '02') OR (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, "
    "2) IN ('01', '03', '05', '07', '08', '10', '12')))) OR (typeof(reviewed_at) = 'text' AND reviewed_at "
    "GLOB '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND "
    "substr(reviewed_at, 12, 2) < '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND "
    "(CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 100 <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) "
    "% 400 = 0)))) ORDER BY reviewed_at DESC LIMIT 1)) * 1000 + CAST(substr((SELECT reviewed_at FROM "
    "reviews WHERE reviewed_at < strftime('%Y-%m-%dT%H:%M:%fZ', (previous + 1) * 900000 / 1000.0, "
    "'unixepoch') AND (reviewed_at >= '1970-01-02T00:00:00.000Z' AND reviewed_at < "
    "'2037-12-30T00:00:00.000Z' AND ((typeof(reviewed_at) = 'text' AND reviewed_at GLOB "
    "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND "
    "substr(reviewed_at, 6, 2) BETWEEN '01' AND '12' AND substr(reviewed_at, 12, 2) < '24' AND "
    "(substr(reviewed_at, 9, 2) BETWEEN '01' AND '28' OR (substr(reviewed_at, 9, 2) IN ('29', '30') AND "
    "substr(reviewed_at, 6, 2) <> '02') OR (substr(reviewed_at, 9, 2) = '31' AND substr(reviewed_at, 6, "
    "2) IN ('01', '03', '05', '07', '08', '10', '12')))) OR (typeof(reviewed_at) = 'text' AND reviewed_at "
    "GLOB '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND "
    "substr(reviewed_at, 12, 2) < '24' AND CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 4 = 0 AND "
    "(CAST(substr(reviewed_at, 1, 4) AS INTEGER) % 100 <> 0 OR CAST(substr(reviewed_at, 1, 4) AS INTEGER) "
    "% 400 = 0)))) ORDER BY reviewed_at DESC LIMIT 1), 21, 3) AS INTEGER)) >= 72000000)) AS spans";

// Counted again whole whatever the scope: a deck restore changes the totals of the whole collection.
void recount_derived_counts(db::Connection& connection) {
  // Each derived table is refilled only if the schema has it.
  if (has_schema_object(connection, "table", "deck_card_counts")) {
    connection.exec("DELETE FROM deck_card_counts");
    // The second count is the cards with no next_review_at, since COUNT of a column skips NULLs: a
    // deck with 5 cards, 2 of them without a date, gets 5 and 2.
    connection.exec(
        "INSERT INTO deck_card_counts SELECT deck_id, COUNT(*), COUNT(*) - COUNT(next_review_at) FROM cards GROUP BY "
        "deck_id");
  }
  if (has_schema_object(connection, "table", "review_rating_counts")) {
    connection.exec("DELETE FROM review_rating_counts");
    connection.exec("INSERT INTO review_rating_counts SELECT rating, COUNT(*) FROM reviews GROUP BY rating");
  }
  // The slots come before the spans because kReviewSpansFill reads review_slots.
  if (has_schema_object(connection, "table", "review_slots")) {
    connection.exec("DELETE FROM review_slots");
    connection.exec(kReviewSlotsFill);
  }
  if (has_schema_object(connection, "table", "review_spans")) {
    connection.exec("DELETE FROM review_spans");
    connection.exec(kReviewSpansFill);
  }
}

// Every card's rows, or after a deck restore those of its decks: the backup's reviews belong to its cards,
// and its cards to its decks.
void refill_derived_rows(db::Connection& connection, const BackupData& data, bool deck_scope) {
  if (!has_derived_rows(connection)) return;
  if (!deck_scope) {
    // A full restore replaces every fact row.
    connection.exec("DELETE FROM card_review_facts");
    connection.exec("INSERT INTO card_review_facts SELECT * FROM card_review_facts_source");
    return;
  }
  // A deck restore deletes and refills only the rows of the backup's decks; the other decks' rows
  // stay as they were.
  for (const BackupDeck& deck : data.decks) {
    connection.prepare("DELETE FROM card_review_facts WHERE deck_id = ?1").bind(1, deck.id).run();
    connection.prepare("INSERT INTO card_review_facts SELECT * FROM card_review_facts_source WHERE deck_id = ?1")
        .bind(1, deck.id)
        .run();
  }
}

// Triggers come back last, from their saved SQL, after the derived rows and counts are rewritten;
// any failure here shares the index build's message.
void rebuild_derived_rows(db::Connection& connection, const BackupData& data, bool deck_scope,
                          const std::vector<DroppedObject>& triggers) {
  try {
    refill_derived_rows(connection, data, deck_scope);
    recount_derived_counts(connection);
    for (const DroppedObject& trigger : triggers) connection.exec(trigger.sql);
  } catch (const db::SqlError& error) {
    fail("Restore-Indizes konnten nicht aufgebaut werden", error);
  }
}

void check_foreign_keys(db::Connection& connection) {
  bool violated = false;
  try {
    violated = connection.prepare("PRAGMA foreign_key_check").step();
  } catch (const db::SqlError& error) {
    fail("Restore-Pruefung konnte nicht ausgefuehrt werden", error);
  }
  if (violated) throw CommandError("Restore erzeugt ungueltige Datenbank-Beziehungen.");
}

}  // namespace

// Reads the notes, cards and reviews from the same BackupData and uses the default
// IndexBuildSettings the header declares.
void restore_backup_rows(db::Connection& connection, const BackupManifestFile& manifest, const BackupData& data) {
  MemoryDataSource source(data);
  restore_backup_rows(connection, manifest, data, source);
}

void restore_backup_rows(db::Connection& connection, const BackupManifestFile& manifest, const BackupData& data,
                         BackupDataSource& source, const IndexBuildSettings& index_builds) {
  bool deck_scope = manifest.scope == kScopeDeck;
  // A deck's clear runs with the triggers, which follow its cascades wherever they reach.
  std::vector<DroppedObject> derived_triggers;
  // The deck's cascades and note trigger do their work first, so the triggers are dropped only
  // afterwards.
  if (deck_scope) {
    clear_deck(connection, data);
    derived_triggers = drop_derived_triggers(connection);
  } else if (manifest.scope == kScopeAll) {
    // In a full restore the triggers go first, so the clear of every table fires none of them.
    derived_triggers = drop_derived_triggers(connection);
    clear_all(connection);
  } else {
    // Any other scope is refused before a row has been touched.
    throw CommandError("Ungueltiger Backup-Umfang.");
  }
  // Runs after the clear, so it sees which tables the clear left empty.
  const std::vector<DroppedObject> deferred = drop_indexes_of_empty_tables(connection);
  // Areas come before decks, which need the area map, and decks before the notes and cards that
  // belong to them.
  SubjectAreaMap areas = restore_subject_areas(connection, data, deck_scope);
  restore_decks(connection, data, areas);
  restore_notes_and_cards(connection, source);
  restore_media_rows(connection, data);
  // Each of these is one step over every row; the inserts above keep the connection's own limit.
  const db::Connection::BulkStatements bulk(connection);
  // Indexes are built first, then the derived rows and triggers, then the foreign key check on the
  // finished rows.
  build_deferred_indexes(connection, deferred, index_builds);
  rebuild_derived_rows(connection, data, deck_scope, derived_triggers);
  check_foreign_keys(connection);
}

// Wraps the name in double quotes and doubles any quote inside it: my"idx becomes "my""idx", and
// an empty name becomes "".
std::string quoted_identifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace tz::backup
