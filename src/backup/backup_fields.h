/*
 * The tables below are tuples, one BackupField per member, and the helpers at the end walk them at
 * compile time. for_each_backup_field visits each field in table order. backup_select_columns,
 * backup_insert_sql and backup_parameter_of all use that same walk, so a SELECT's column order, an
 * INSERT's numbered placeholders and a member's parameter index always agree. Records built with
 * document_field have an empty column, so the SQL helpers would give empty column names for them.
 */
#pragma once

// Every backup record described once: its JSON keys in the order the writer emits them, whether a
// document must hold each, and the database column each comes from and goes back to. The readers,
// the writer, the snapshot and the restore all follow these tables, so a key cannot be read one
// way and written another.

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "backup/backup_records.h"

namespace tz::backup {

// Member is a pointer to a data member passed as a template argument, so every field has its own
// type; this is why the tables are tuples and not arrays. Because member is static constexpr,
// field.member is a constant expression that backup_parameter_of can compare at compile time.
template <auto Member>
struct BackupField {
  static constexpr auto member = Member;
  std::string_view key;
  std::string_view column;  // empty for the manifest's records, which no table holds
  bool required;
};

// Names for the required flag, so each table entry reads as a word instead of a bare true or
// false.
inline constexpr bool kRequired = true;
inline constexpr bool kMayBeMissing = false;

template <class Record>
struct BackupFields;

// Leaves the column empty, for records and arrays that only the documents hold.
template <auto Member>
constexpr BackupField<Member> document_field(std::string_view key, bool required) {
  return {key, {}, required};
}

template <auto Member>
constexpr BackupField<Member> row_field(std::string_view key, std::string_view column, bool required) {
  return {key, column, required};
}

template <>
struct BackupFields<BackupCounts> {
  // Only subjectAreaCount may be absent; the other counts must be present in a document.
  static constexpr std::tuple fields{
      document_field<&BackupCounts::subject_area_count>("subjectAreaCount", kMayBeMissing),
      document_field<&BackupCounts::deck_count>("deckCount", kRequired),
      document_field<&BackupCounts::note_count>("noteCount", kRequired),
      document_field<&BackupCounts::card_count>("cardCount", kRequired),
      document_field<&BackupCounts::review_count>("reviewCount", kRequired),
      document_field<&BackupCounts::media_count>("mediaCount", kRequired),
  };
};

template <>
struct BackupFields<BackupManifestFile> {
  // counts is a nested record whose keys come from the BackupCounts table.
  static constexpr std::tuple fields{
      document_field<&BackupManifestFile::format>("format", kRequired),
      document_field<&BackupManifestFile::version>("version", kRequired),
      document_field<&BackupManifestFile::app_version>("appVersion", kRequired),
      document_field<&BackupManifestFile::exported_at>("exportedAt", kRequired),
      document_field<&BackupManifestFile::scope>("scope", kRequired),
      document_field<&BackupManifestFile::includes_learning_progress>("includesLearningProgress", kRequired),
      document_field<&BackupManifestFile::counts>("counts", kRequired),
  };
};

template <>
struct BackupFields<BackupSubjectArea> {
  static constexpr std::tuple fields{
      row_field<&BackupSubjectArea::id>("id", "id", kRequired),
      row_field<&BackupSubjectArea::name>("name", "name", kRequired),
      row_field<&BackupSubjectArea::sort_order>("sortOrder", "sort_order", kRequired),
      row_field<&BackupSubjectArea::created_at>("createdAt", "created_at", kRequired),
  };
};

template <>
struct BackupFields<BackupDeck> {
  static constexpr std::tuple fields{
      row_field<&BackupDeck::id>("id", "id", kRequired),
      row_field<&BackupDeck::name>("name", "name", kRequired),
      row_field<&BackupDeck::description>("description", "description", kRequired),
      row_field<&BackupDeck::created_at>("createdAt", "created_at", kRequired),
      row_field<&BackupDeck::subject_area_id>("subjectAreaId", "subject_area_id", kMayBeMissing),
      row_field<&BackupDeck::sort_order>("sortOrder", "sort_order", kMayBeMissing),
      row_field<&BackupDeck::cover_path>("coverPath", "cover_path", kMayBeMissing),
      row_field<&BackupDeck::cover_mime_type>("coverMimeType", "cover_mime_type", kMayBeMissing),
      row_field<&BackupDeck::cover_original_name>("coverOriginalName", "cover_original_name", kMayBeMissing),
  };
};

template <>
struct BackupFields<BackupNote> {
  // The key and column names differ here: cardType is stored in the column "type".
  static constexpr std::tuple fields{
      row_field<&BackupNote::id>("id", "id", kRequired),
      row_field<&BackupNote::deck_id>("deckId", "deck_id", kRequired),
      row_field<&BackupNote::card_type>("cardType", "type", kRequired),
      row_field<&BackupNote::content_json>("contentJson", "content_json", kRequired),
      row_field<&BackupNote::created_at>("createdAt", "created_at", kRequired),
      row_field<&BackupNote::updated_at>("updatedAt", "updated_at", kRequired),
  };
};

template <>
struct BackupFields<BackupCard> {
  // The five fields from fsrsState onward may be absent; the first five must be present.
  static constexpr std::tuple fields{
      row_field<&BackupCard::id>("id", "id", kRequired),
      row_field<&BackupCard::deck_id>("deckId", "deck_id", kRequired),
      row_field<&BackupCard::front>("front", "front", kRequired),
      row_field<&BackupCard::back>("back", "back", kRequired),
      row_field<&BackupCard::created_at>("createdAt", "created_at", kRequired),
      row_field<&BackupCard::fsrs_state>("fsrsState", "fsrs_state", kMayBeMissing),
      row_field<&BackupCard::next_review_at>("nextReviewAt", "next_review_at", kMayBeMissing),
      row_field<&BackupCard::last_review_at>("lastReviewAt", "last_review_at", kMayBeMissing),
      row_field<&BackupCard::note_id>("noteId", "note_id", kMayBeMissing),
      row_field<&BackupCard::template_key>("templateKey", "template_key", kMayBeMissing),
  };
};

template <>
struct BackupFields<BackupReview> {
  static constexpr std::tuple fields{
      row_field<&BackupReview::id>("id", "id", kRequired),
      row_field<&BackupReview::card_id>("cardId", "card_id", kRequired),
      row_field<&BackupReview::rating>("rating", "rating", kRequired),
      row_field<&BackupReview::reviewed_at>("reviewedAt", "reviewed_at", kRequired),
      row_field<&BackupReview::scheduled_at>("scheduledAt", "scheduled_at", kRequired),
      row_field<&BackupReview::state_before>("stateBefore", "state_before", kRequired),
      row_field<&BackupReview::state_after>("stateAfter", "state_after", kRequired),
      row_field<&BackupReview::log_json>("logJson", "log_json", kRequired),
  };
};

template <>
struct BackupFields<BackupCardMedia> {
  static constexpr std::tuple fields{
      row_field<&BackupCardMedia::id>("id", "id", kRequired),
      row_field<&BackupCardMedia::card_id>("cardId", "card_id", kRequired),
      row_field<&BackupCardMedia::side>("side", "side", kRequired),
      row_field<&BackupCardMedia::relative_path>("relativePath", "relative_path", kRequired),
      row_field<&BackupCardMedia::mime_type>("mimeType", "mime_type", kRequired),
      row_field<&BackupCardMedia::original_name>("originalName", "original_name", kRequired),
      row_field<&BackupCardMedia::sort_order>("sortOrder", "sort_order", kRequired),
  };
};

template <>
struct BackupFields<BackupNoteMedia> {
  static constexpr std::tuple fields{
      row_field<&BackupNoteMedia::id>("id", "id", kRequired),
      row_field<&BackupNoteMedia::note_id>("noteId", "note_id", kRequired),
      row_field<&BackupNoteMedia::role>("role", "role", kRequired),
      row_field<&BackupNoteMedia::relative_path>("relativePath", "relative_path", kRequired),
      row_field<&BackupNoteMedia::mime_type>("mimeType", "mime_type", kRequired),
      row_field<&BackupNoteMedia::original_name>("originalName", "original_name", kRequired),
      row_field<&BackupNoteMedia::sort_order>("sortOrder", "sort_order", kRequired),
  };
};

template <>
struct BackupFields<BackupData> {
  // Only subjectAreas may be absent; every other array must be present in a document.
  static constexpr std::tuple fields{
      document_field<&BackupData::subject_areas>("subjectAreas", kMayBeMissing),
      document_field<&BackupData::decks>("decks", kRequired),
      document_field<&BackupData::notes>("notes", kRequired),
      document_field<&BackupData::cards>("cards", kRequired),
      document_field<&BackupData::reviews>("reviews", kRequired),
      document_field<&BackupData::card_media>("cardMedia", kRequired),
      document_field<&BackupData::note_media>("noteMedia", kRequired),
  };
};

template <class Record, class Visit>
constexpr void for_each_backup_field(Visit&& visit) {
  // The comma fold calls visit once per field, left to right in table order. Each field has its
  // own type, so visit must accept any field type, for example a generic lambda.
  std::apply([&](const auto&... field) { (visit(field), ...); }, BackupFields<Record>::fields);
}

// The record's columns for a SELECT: "id, name, ..." or, read through a table alias,
// "a.id AS id, a.name AS name, ...".
template <class Record>
std::string backup_select_columns(std::string_view alias = {}) {
  // Worked example for BackupSubjectArea with alias "s": "s.id AS id, s.name AS name, s.sort_order
  // AS sort_order, s.created_at AS created_at". The AS clause keeps the result names equal to the
  // plain column names.
  std::string columns;
  for_each_backup_field<Record>([&](const auto& field) {
    if (!columns.empty()) columns += ", ";
    if (!alias.empty()) columns.append(alias).append(".").append(field.column).append(" AS ");
    columns += field.column;
  });
  return columns;
}

// "INSERT INTO <table> (<columns>) VALUES (?1, ?2, ...)", the parameters in the table's order.
template <class Record>
std::string backup_insert_sql(std::string_view table) {
  // Builds numbered placeholders, one per field; four fields give "?1, ?2, ?3, ?4".
  std::string values;
  std::size_t count = 0;
  for_each_backup_field<Record>([&](const auto&) {
    values += count == 0 ? "?" : ", ?";
    values += std::to_string(++count);
  });
  // The column list is taken without an alias, so column k pairs with placeholder ?k. For
  // BackupNote that gives (id, deck_id, type, content_json, created_at, updated_at) VALUES (?1,
  // ?2, ?3, ?4, ?5, ?6).
  return "INSERT INTO " + std::string(table) + " (" + backup_select_columns<Record>() + ") VALUES (" + values + ")";
}

// The 1-based parameter of a member in backup_insert_sql; a member not in the table does not compile.
template <auto Member, class Record>
consteval int backup_parameter_of() {
  // index counts every field visited, including those skipped by the type check, so it stays
  // aligned with the placeholder numbers of backup_insert_sql.
  int index = 0;
  int found = 0;
  for_each_backup_field<Record>([&](const auto& field) {
    ++index;
    // Pointers to members of different types cannot be compared, so only fields of Member's exact
    // type reach the comparison. remove_cv_t strips the const that static constexpr adds. In
    // BackupNote, card_type has the same type as id and is told apart by its value:
    // backup_parameter_of<&BackupNote::card_type, BackupNote>() gives 3.
    if constexpr (std::is_same_v<std::remove_cv_t<decltype(field.member)>, decltype(Member)>) {
      if (field.member == Member) found = index;
    }
  });
  // Throwing inside a consteval call makes that call fail to compile, which turns an unlisted
  // member into a build error.
  if (found == 0) throw "the member is not in the record's table";
  return found;
}

}  // namespace tz::backup
