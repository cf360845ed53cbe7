/*
 * Runs the single SQL statements that write a note's rows: the note itself, its cards and its
 * media. Each function prepares its statement on the given connection, binds by position and runs
 * it. Only CardInsert keeps one prepared statement, and it resets that statement before each card
 * so a loop of inserts can reuse it. Callers own the transaction: nothing here begins or commits
 * one.
 */
#include "card_persistence/note_rows.h"

namespace tz::card_persistence {

void insert_note(db::Connection& connection, const NewNote& note) {
  connection
      .prepare(
          "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
      .bind(1, note.id)
      .bind(2, note.deck_id)
      .bind(3, note.type)
      .bind(4, note.content_json)
      .bind(5, note.created_at)
      .bind(6, note.updated_at)
      .run();
}

void update_note_content(db::Connection& connection, std::string_view note_id, std::string_view type,
                         std::string_view content_json, std::string_view updated_at) {
  // Matching on both id and type means a note of another kind keeps its content even if its id is
  // passed.
  connection.prepare("UPDATE card_notes SET content_json = ?1, updated_at = ?2 WHERE id = ?3 AND type = ?4")
      .bind(1, content_json)
      .bind(2, updated_at)
      .bind(3, note_id)
      .bind(4, type)
      .run();
}

CardInsert::CardInsert(db::Connection& connection)
    : statement_(connection.prepare("INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")) {}

void CardInsert::run(const NewCard& card) {
  // Reset returns the statement to its start so it can run again; all seven parameters are bound
  // anew on every call.
  statement_.reset();
  statement_.bind(1, card.id)
      .bind(2, card.deck_id)
      .bind(3, card.front)
      .bind(4, card.back)
      .bind(5, card.created_at)
      .bind(6, card.note_id)
      .bind(7, card.template_key)
      .run();
}

void insert_note_cards(db::Connection& connection, const std::vector<CardVariant>& variants, std::string_view note_id,
                       std::string_view deck_id, std::string_view created_at) {
  CardInsert insert(connection);
  for (const auto& variant : variants) {
    insert.run({variant.card_id, deck_id, variant.front, variant.back, created_at, note_id, variant.template_key});
  }
}

void insert_note_media(db::Connection& connection, std::string_view note_id, const NoteMediaInput& media) {
  connection
      .prepare(
          "INSERT INTO note_media (id, note_id, role, relative_path, mime_type, original_name, sort_order) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
      .bind(1, media.id)
      .bind(2, note_id)
      .bind(3, media.role)
      .bind(4, media.relative_path)
      .bind(5, media.mime_type)
      .bind(6, media.original_name)
      .bind(7, media.sort_order)
      .run();
}

std::optional<std::string> first_note_media_path(db::Connection& connection, std::string_view note_id,
                                                 std::string_view role) {
  auto statement = connection.prepare(
      "SELECT relative_path FROM note_media WHERE note_id = ?1 AND role = ?2 ORDER BY sort_order ASC LIMIT 1");
  statement.bind(1, note_id).bind(2, role);
  // A false step means no row matched; otherwise the text is read by column name from the one row
  // that LIMIT allows.
  if (!statement.step()) return std::nullopt;
  return statement.text("relative_path");
}

void delete_note_media(db::Connection& connection, std::string_view note_id, std::string_view role) {
  // Removes every media row of that role for the note, not only the first one that
  // first_note_media_path reads.
  connection.prepare("DELETE FROM note_media WHERE note_id = ?1 AND role = ?2").bind(1, note_id).bind(2, role).run();
}

}  // namespace tz::card_persistence
