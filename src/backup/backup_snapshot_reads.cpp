#include "backup/backup_snapshot_reads.h"

#include <string_view>
#include <vector>

#include "backup/utf8_validation.h"
#include "common/command_error.h"

namespace tz::backup {
namespace {

struct Read {
  std::string_view label;
  std::string_view all_sql;
  std::string_view deck_sql;  // binds the deck identifier as ?1
};

constexpr Read kSubjectAreasRead{
    "Fachgebiete", "SELECT id, name, sort_order, created_at FROM subject_areas ORDER BY sort_order, created_at",
    "SELECT a.id AS id, a.name AS name, a.sort_order AS sort_order, a.created_at AS created_at "
    "FROM subject_areas a INNER JOIN decks d ON d.subject_area_id = a.id WHERE d.id = ?1 "
    "ORDER BY a.sort_order, a.created_at"};

constexpr Read kDecksRead{
    "Decks",
    "SELECT id, name, description, created_at, subject_area_id, sort_order, cover_path, cover_mime_type, "
    "cover_original_name FROM decks ORDER BY created_at",
    "SELECT id, name, description, created_at, subject_area_id, sort_order, cover_path, cover_mime_type, "
    "cover_original_name FROM decks WHERE id = ?1 ORDER BY created_at"};

constexpr Read kNotesRead{
    "Card Notes", "SELECT id, deck_id, type, content_json, created_at, updated_at FROM card_notes ORDER BY created_at",
    "SELECT id, deck_id, type, content_json, created_at, updated_at FROM card_notes WHERE deck_id = ?1 "
    "ORDER BY created_at"};

constexpr Read kCardsRead{
    "Karten",
    "SELECT id, deck_id, front, back, created_at, fsrs_state, next_review_at, last_review_at, note_id, "
    "template_key FROM cards ORDER BY created_at",
    "SELECT id, deck_id, front, back, created_at, fsrs_state, next_review_at, last_review_at, note_id, "
    "template_key FROM cards WHERE deck_id = ?1 ORDER BY created_at"};

constexpr Read kReviewsRead{
    "Wiederholungen",
    "SELECT id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json FROM reviews "
    "ORDER BY reviewed_at",
    "SELECT r.id AS id, r.card_id AS card_id, r.rating AS rating, r.reviewed_at AS reviewed_at, "
    "r.scheduled_at AS scheduled_at, r.state_before AS state_before, r.state_after AS state_after, "
    "r.log_json AS log_json FROM reviews r INNER JOIN cards c ON c.id = r.card_id WHERE c.deck_id = ?1 "
    "ORDER BY r.reviewed_at"};

constexpr Read kCardMediaRead{
    "Kartenmedien",
    "SELECT id, card_id, side, relative_path, mime_type, original_name, sort_order FROM card_media "
    "ORDER BY card_id, side, sort_order",
    "SELECT m.id AS id, m.card_id AS card_id, m.side AS side, m.relative_path AS relative_path, "
    "m.mime_type AS mime_type, m.original_name AS original_name, m.sort_order AS sort_order "
    "FROM card_media m INNER JOIN cards c ON c.id = m.card_id WHERE c.deck_id = ?1 "
    "ORDER BY m.card_id, m.side, m.sort_order"};

constexpr Read kNoteMediaRead{
    "Note-Medien",
    "SELECT id, note_id, role, relative_path, mime_type, original_name, sort_order FROM note_media "
    "ORDER BY note_id, role, sort_order",
    "SELECT m.id AS id, m.note_id AS note_id, m.role AS role, m.relative_path AS relative_path, "
    "m.mime_type AS mime_type, m.original_name AS original_name, m.sort_order AS sort_order "
    "FROM note_media m INNER JOIN card_notes n ON n.id = m.note_id WHERE n.deck_id = ?1 "
    "ORDER BY m.note_id, m.role, m.sort_order"};

// The documents are UTF-8 JSON, so a text column must be UTF-8 to be decodable at all.
std::string checked_utf8(std::string text, std::string_view column) {
  if (!is_valid_utf8(text)) {
    throw db::SqlError("error occurred while decoding column \"" + std::string(column) + "\": invalid utf-8 sequence",
                       SQLITE_MISMATCH);
  }
  return text;
}

std::string text(const db::Statement& row, std::string_view column) { return checked_utf8(row.text(column), column); }

std::optional<std::string> optional_text(const db::Statement& row, std::string_view column) {
  auto value = row.optional_text(column);
  if (value) *value = checked_utf8(std::move(*value), column);
  return value;
}

template <class Record>
Record backup_record_from_row(const db::Statement& row);

template <>
BackupSubjectArea backup_record_from_row(const db::Statement& row) {
  return {text(row, "id"), text(row, "name"), row.integer("sort_order"), text(row, "created_at")};
}

template <>
BackupDeck backup_record_from_row(const db::Statement& row) {
  return {text(row, "id"),
          text(row, "name"),
          text(row, "description"),
          text(row, "created_at"),
          optional_text(row, "subject_area_id"),
          row.integer("sort_order"),
          optional_text(row, "cover_path"),
          optional_text(row, "cover_mime_type"),
          optional_text(row, "cover_original_name")};
}

template <>
BackupNote backup_record_from_row(const db::Statement& row) {
  return {text(row, "id"),           text(row, "deck_id"),    text(row, "type"),
          text(row, "content_json"), text(row, "created_at"), text(row, "updated_at")};
}

template <>
BackupCard backup_record_from_row(const db::Statement& row) {
  return {text(row, "id"),
          text(row, "deck_id"),
          text(row, "front"),
          text(row, "back"),
          text(row, "created_at"),
          optional_text(row, "fsrs_state"),
          optional_text(row, "next_review_at"),
          optional_text(row, "last_review_at"),
          optional_text(row, "note_id"),
          optional_text(row, "template_key")};
}

template <>
BackupReview backup_record_from_row(const db::Statement& row) {
  return {text(row, "id"),           text(row, "card_id"),        row.integer("rating"),      text(row, "reviewed_at"),
          text(row, "scheduled_at"), row.integer("state_before"), row.integer("state_after"), text(row, "log_json")};
}

template <>
BackupCardMedia backup_record_from_row(const db::Statement& row) {
  return {text(row, "id"),        text(row, "card_id"),       text(row, "side"),        text(row, "relative_path"),
          text(row, "mime_type"), text(row, "original_name"), row.integer("sort_order")};
}

template <>
BackupNoteMedia backup_record_from_row(const db::Statement& row) {
  return {text(row, "id"),        text(row, "note_id"),       text(row, "role"),        text(row, "relative_path"),
          text(row, "mime_type"), text(row, "original_name"), row.integer("sort_order")};
}

[[noreturn]] void fail_read(const Read& read, const db::SqlError& error) {
  throw CommandError(std::string(read.label) + " konnten nicht fuer das Backup gelesen werden: " + error.what());
}

// Fetches every row of one read; statement failures carry the read's label, decode failures do not.
template <class Record>
std::vector<Record> fetch_all(db::Connection& connection, const Read& read, const std::optional<std::string>& deck_id) {
  std::vector<Record> records;
  try {
    db::Statement statement = connection.prepare(deck_id ? read.deck_sql : read.all_sql);
    if (deck_id) statement.bind(1, *deck_id);
    while (true) {
      bool has_row = false;
      try {
        has_row = statement.step();
      } catch (const db::SqlError& error) {
        fail_read(read, error);
      }
      if (!has_row) break;
      try {
        records.push_back(backup_record_from_row<Record>(statement));
      } catch (const db::SqlError& error) {
        throw CommandError(error.what());
      }
    }
  } catch (const db::SqlError& error) {
    fail_read(read, error);
  }
  return records;
}

}  // namespace

BackupData read_backup_data(db::Connection& connection, const std::optional<std::string>& deck_id) {
  BackupData data;
  data.subject_areas = fetch_all<BackupSubjectArea>(connection, kSubjectAreasRead, deck_id);
  data.decks = fetch_all<BackupDeck>(connection, kDecksRead, deck_id);
  if (deck_id && data.decks.empty()) throw CommandError("Das ausgewaehlte Deck wurde nicht gefunden.");
  data.notes = fetch_all<BackupNote>(connection, kNotesRead, deck_id);
  data.cards = fetch_all<BackupCard>(connection, kCardsRead, deck_id);
  data.reviews = fetch_all<BackupReview>(connection, kReviewsRead, deck_id);
  data.card_media = fetch_all<BackupCardMedia>(connection, kCardMediaRead, deck_id);
  data.note_media = fetch_all<BackupNoteMedia>(connection, kNoteMediaRead, deck_id);
  return data;
}

}  // namespace tz::backup
