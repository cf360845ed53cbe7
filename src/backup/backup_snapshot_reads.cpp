/*
 * Reads the seven backup tables from SQLite, either every row or only the rows of one deck, and
 * turns each row into a backup record whose fields are walked with for_each_backup_field. Each
 * Read pairs a whole-table FROM clause with a deck-filtered one, and select_sql puts the record's
 * column list in front of it. fetch_each steps the statement and hands each decoded record to a
 * visitor. SnapshotDataSource uses a list index both for the index-th list of BackupData and for
 * kReads[index], so the two orders must match. measure sums JSON-encoded value sizes through an
 * SQL function, and read_backup_data walks all seven indexes into a CollectingVisitor.
 */
#include "backup/backup_snapshot_reads.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "backup/backup_fields.h"
#include "common/command_error.h"
#include "json/utf8_validation.h"

namespace tz::backup {
namespace {

// One table's rows, in the order the documents list them; `alias` names the table where the deck's
// read joins it to others.
struct Read {
  // Put in front of the cause in fail_read's message.
  std::string_view label;
  // Appended after the column list when no deck is given; its trailing ORDER BY is cut off by
  // measure_sql.
  std::string_view all_from;
  // Empty for reads that filter a table by its own columns; otherwise prefixed to every column in
  // the deck query, where the join makes bare names ambiguous.
  std::string_view alias;
  std::string_view deck_from;  // binds the deck identifier as ?1
};

// With a deck, only the one subject area the deck points at comes back, through the join on
// subject_area_id.
constexpr Read kSubjectAreasRead{"Fachgebiete", "FROM subject_areas ORDER BY sort_order, created_at", "a",
                                 "FROM subject_areas a INNER JOIN decks d ON d.subject_area_id = a.id WHERE d.id = ?1 "
                                 "ORDER BY a.sort_order, a.created_at"};

// Index 1 in kReads; each_record treats an empty result of this deck query as an unknown deck.
constexpr Read kDecksRead{"Decks", "FROM decks ORDER BY created_at", "",
                          "FROM decks WHERE id = ?1 ORDER BY created_at"};

constexpr Read kNotesRead{"Card Notes", "FROM card_notes ORDER BY created_at", "",
                          "FROM card_notes WHERE deck_id = ?1 ORDER BY created_at"};

constexpr Read kCardsRead{"Karten", "FROM cards ORDER BY created_at", "",
                          "FROM cards WHERE deck_id = ?1 ORDER BY created_at"};

// Reviews have no deck column, so the deck read reaches them through their card.
constexpr Read kReviewsRead{"Wiederholungen", "FROM reviews ORDER BY reviewed_at", "r",
                            "FROM reviews r INNER JOIN cards c ON c.id = r.card_id WHERE c.deck_id = ?1 "
                            "ORDER BY r.reviewed_at"};

constexpr Read kCardMediaRead{"Kartenmedien", "FROM card_media ORDER BY card_id, side, sort_order", "m",
                              "FROM card_media m INNER JOIN cards c ON c.id = m.card_id WHERE c.deck_id = ?1 "
                              "ORDER BY m.card_id, m.side, m.sort_order"};

constexpr Read kNoteMediaRead{"Note-Medien", "FROM note_media ORDER BY note_id, role, sort_order", "m",
                              "FROM note_media m INNER JOIN card_notes n ON n.id = m.note_id WHERE n.deck_id = ?1 "
                              "ORDER BY m.note_id, m.role, m.sort_order"};

// Without a deck the columns stay unqualified; with one they carry the read's alias, which may be
// empty.
template <class Record>
std::string select_sql(const Read& read, bool deck) {
  if (!deck) return "SELECT " + backup_select_columns<Record>() + " " + std::string(read.all_from);
  return "SELECT " + backup_select_columns<Record>(read.alias) + " " + std::string(read.deck_from);
}

// The documents are UTF-8 JSON, so a text column must be UTF-8 to be decodable at all.
std::string checked_utf8(std::string text, std::string_view column) {
  // Thrown as SqlError with SQLITE_MISMATCH so it takes the same path as other column decode
  // failures; fetch_each turns it into a CommandError carrying only this text.
  if (!json::is_valid_utf8(text)) {
    throw db::SqlError("error occurred while decoding column \"" + std::string(column) + "\": invalid utf-8 sequence",
                       SQLITE_MISMATCH);
  }
  return text;
}

std::string text(const db::Statement& row, std::string_view column) { return checked_utf8(row.text(column), column); }

std::optional<std::string> optional_text(const db::Statement& row, std::string_view column) {
  auto value = row.optional_text(column);
  // Only a present value is checked; a NULL column stays empty.
  if (value) *value = checked_utf8(std::move(*value), column);
  return value;
}

// The overload is picked by the member's type, so each backup field must be a string, an optional
// string or a 64-bit integer.
void read_column(const db::Statement& row, std::string_view column, std::string& out) { out = text(row, column); }

void read_column(const db::Statement& row, std::string_view column, std::optional<std::string>& out) {
  out = optional_text(row, column);
}

void read_column(const db::Statement& row, std::string_view column, std::int64_t& out) { out = row.integer(column); }

template <class Record>
Record backup_record_from_row(const db::Statement& row) {
  Record record;
  // Fills each member through its pointer-to-member, reading the column the field names.
  for_each_backup_field<Record>([&](const auto& field) { read_column(row, field.column, record.*field.member); });
  return record;
}

// Keeps the SqlError as the cause beside the translated label.
[[noreturn]] void fail_read(const Read& read, const db::SqlError& error) {
  throw CommandError(std::string(read.label) + " konnten nicht fuer das Backup gelesen werden", error);
}

// Hands every row of one read to `visit`; statement failures carry the read's label, decode
// failures do not.
template <class Record, class Visit>
void fetch_each(db::Connection& connection, const Read& read, const std::optional<std::string>& deck_id,
                Visit&& visit) {
  // The outer handler covers prepare and bind, and also SqlErrors thrown by `visit`, labelling
  // them with the read.
  try {
    db::Statement statement = connection.prepare(select_sql<Record>(read, deck_id.has_value()));
    if (deck_id) statement.bind(1, *deck_id);
    while (true) {
      bool has_row = false;
      try {
        has_row = statement.step();
      } catch (const db::SqlError& error) {
        // A failing step is reported under the read's label; the decode handler below must not see
        // it.
        fail_read(read, error);
      }
      if (!has_row) break;
      std::optional<Record> record;
      try {
        // Decoding runs in its own try so that its SqlError leaves as a plain CommandError; the
        // outer handler catches only SqlError and so does not relabel it.
        record.emplace(backup_record_from_row<Record>(statement));
      } catch (const db::SqlError& error) {
        throw CommandError(error.what());
      }
      visit(*record);
    }
  } catch (const db::SqlError& error) {
    fail_read(read, error);
  }
}

// Same order as the lists of BackupData; each_record and measure rely on that.
constexpr const Read* kReads[] = {&kSubjectAreasRead, &kDecksRead,     &kNotesRead,    &kCardsRead,
                                  &kReviewsRead,      &kCardMediaRead, &kNoteMediaRead};

}  // namespace

namespace {

// std::to_chars writes base-10 digits with a leading '-' for negatives, so -42 gives 3; 24 bytes
// hold the longest int64.
std::uint64_t decimal_length(std::int64_t value) {
  char buffer[24];
  return static_cast<std::uint64_t>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer);
}

// The size of a value as the pretty writer writes it; the writer's own tests pin its escapes.
void json_size(sqlite3_context* context, int, sqlite3_value** values) {
  sqlite3_value* value = values[0];
  std::uint64_t size = 0;
  switch (sqlite3_value_type(value)) {
    // Written as the four letters of null.
    case SQLITE_NULL:
      size = 4;
      break;
    case SQLITE_INTEGER:
      size = decimal_length(sqlite3_value_int64(value));
      break;
    // Any other type is measured through SQLite's text form of the value.
    default: {
      const auto* text = sqlite3_value_text(value);
      const int bytes = sqlite3_value_bytes(value);
      // The two enclosing quotes.
      size = 2;
      for (int i = 0; i < bytes; ++i) {
        const unsigned char c = text[i];
        // Bytes from 0x20 up, including every byte of a multibyte UTF-8 sequence, are written as
        // they are, except the quote and the backslash.
        if (c >= 0x20 && c != '"' && c != '\\') {
          ++size;
        } else if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') {
          // The quote, the backslash and five control bytes take a two-byte escape.
          size += 2;
        } else {
          size += 6;
        }
      }
    }
  }
  sqlite3_result_int64(context, static_cast<sqlite3_int64>(size));
}

template <class Record>
std::string measure_sql(const Read& read, bool deck) {
  std::string sum;
  // Adds one size term per backup field, joined by " + ".
  for_each_backup_field<Record>([&](const auto& field) {
    if (!sum.empty()) sum += " + ";
    sum += "tz_backup_json_size(";
    if (deck && !read.alias.empty()) sum.append(read.alias).append(".");
    sum.append(field.column).append(")");
  });
  std::string from(deck ? read.deck_from : read.all_from);
  // The ORDER BY is dropped because an aggregate needs no ordering.
  from = from.substr(0, from.find(" ORDER BY"));
  // coalesce turns the NULL that sum gives over no rows into 0, so an empty list measures 0
  // records and 0 bytes.
  return "SELECT count(*) AS records, coalesce(sum(" + sum + "), 0) AS value_bytes " + from;
}

}  // namespace

// Only the index-th list runs the query; an index past the last list returns a zeroed measure.
SnapshotDataSource::ListMeasure SnapshotDataSource::measure(std::size_t index) {
  ListMeasure measured;
  std::size_t at = 0;
  for_each_backup_field<BackupData>([&](const auto& list) {
    if (at++ != index) return;
    using Record = typename std::remove_cvref_t<decltype(BackupData{}.*list.member)>::value_type;
    const Read& read = *kReads[index];
    try {
      // Registered on this connection before the statement that calls it is prepared.
      sqlite3_create_function(connection_.handle(), "tz_backup_json_size", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                              nullptr, json_size, nullptr, nullptr);
      db::Statement statement = connection_.prepare(measure_sql<Record>(read, deck_id_.has_value()));
      if (deck_id_) statement.bind(1, *deck_id_);
      // The aggregate query always yields exactly one row.
      statement.step();
      measured.records = static_cast<std::uint64_t>(statement.integer("records"));
      measured.value_bytes = static_cast<std::uint64_t>(statement.integer("value_bytes"));
    } catch (const db::SqlError& error) {
      fail_read(read, error);
    }
  });
  return measured;
}

// Runs fetch_each only for the index-th list and counts its rows for the deck check below.
void SnapshotDataSource::each_record(std::size_t index, BackupRecordVisitor& visitor) {
  std::size_t at = 0;
  std::uint64_t rows = 0;
  for_each_backup_field<BackupData>([&](const auto& list) {
    if (at++ != index) return;
    using Record = typename std::remove_cvref_t<decltype(BackupData{}.*list.member)>::value_type;
    fetch_each<Record>(connection_, *kReads[index], deck_id_, [&](const Record& record) {
      ++rows;
      visitor.visit(record);
    });
  });
  // The deck's own row decides whether the later reads run at all.
  if (index == 1 && deck_id_ && rows == 0) throw CommandError("Das ausgewaehlte Deck wurde nicht gefunden.");
}

// Walks the lists in kReads order, so an unknown deck stops the walk at index 1, before notes,
// cards, reviews and media are read.
BackupData read_backup_data(db::Connection& connection, const std::optional<std::string>& deck_id) {
  BackupData data;
  SnapshotDataSource source(connection, deck_id);
  CollectingVisitor collect(data);
  for (std::size_t index = 0; index < std::size(kReads); ++index) source.each_record(index, collect);
  return data;
}

}  // namespace tz::backup
