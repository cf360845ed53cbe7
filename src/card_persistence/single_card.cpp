/*
 * Writes notes of the card types that make exactly one card: basic, typed-recall and
 * multiple-choice. Both paths check the type and trim front and back. Then, in one transaction,
 * they write the note row and the card row and commit. The update also accepts a card that has no
 * note yet: it inserts a note under the fallback id and links the card to it.
 */
#include "card_persistence/single_card.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "card_persistence/command_steps.h"
#include "card_persistence/edited_card.h"
#include "card_persistence/note_rows.h"
#include "common/unicode_trim.h"
#include "database/open_database_connection.h"

namespace tz::card_persistence {
namespace {

void check_card_type(const std::string& card_type) {
  constexpr std::array<std::string_view, 3> kSupported{"basic", "typed-recall", "multiple-choice"};
  // Any other type, cloze or reverse included, is refused before a database is opened.
  if (std::find(kSupported.begin(), kSupported.end(), card_type) != kSupported.end()) return;
  throw CommandError("Kartentyp wird von der Single-Card-Persistenz nicht unterstützt: " + card_type);
}

}  // namespace

CardRecord create_single_card_note(const CreateSingleCardNote& request) {
  check_card_type(request.card_type);
  const std::string front = trim(request.front);
  const std::string back = trim(request.back);

  auto connection =
      open_database_connection(request.database_path, request.statement_bounds, request.database_folder.get());
  auto transaction = begin_transaction(connection);
  with_cause("Karte konnte nicht gespeichert werden", [&] {
    insert_note(connection, {request.note_id, request.deck_id, request.card_type, request.content_json,
                             request.created_at, request.created_at});
    CardInsert(connection)
        .run(
            {request.card_id, request.deck_id, front, back, request.created_at, request.note_id, request.template_key});
  });
  commit(transaction, kCommitFailed);
  // The returned record carries the trimmed texts as stored, not the request's.
  return {request.card_id, request.note_id, request.deck_id, std::nullopt, front, back, request.created_at};
}

void update_single_card_note(const UpdateSingleCardNote& request) {
  check_card_type(request.card_type);
  const std::string front = trim(request.front);
  const std::string back = trim(request.back);

  auto connection =
      open_database_connection(request.database_path, request.statement_bounds, request.database_folder.get());
  auto transaction = begin_transaction(connection);
  auto card = find_edited_card(connection, request.card_id, "Karte konnte nicht geladen werden", ReadCreatedAt::yes);
  if (!card) throw CommandError("Karte wurde nicht gefunden.");
  // A card without a note has no note type, so any supported type is accepted for it; a stored
  // type may never change.
  if (card->note_type && *card->note_type != request.card_type) {
    throw CommandError("Kartentyp kann nicht von " + *card->note_type + " nach " + request.card_type +
                       " geändert werden.");
  }

  // A note id that is only whitespace counts as none; a real one is trimmed before use.
  const bool has_note = card->note_id && !is_blank(*card->note_id);
  const std::string note_id = has_note ? trim(*card->note_id) : request.fallback_note_id;
  with_cause("Karte konnte nicht aktualisiert werden", [&] {
    if (has_note) {
      update_note_content(connection, note_id, request.card_type, request.content_json, request.updated_at);
    } else {
      // A new note takes the card's own created_at as its creation time and the request's update
      // time as updated_at.
      insert_note(connection, {note_id, card->deck_id, request.card_type, request.content_json, *card->created_at,
                               request.updated_at});
    }
    connection.prepare("UPDATE cards SET front = ?1, back = ?2, note_id = ?3, template_key = ?4 WHERE id = ?5")
        .bind(1, front)
        .bind(2, back)
        .bind(3, note_id)
        .bind(4, request.template_key)
        .bind(5, request.card_id)
        .run();
  });
  commit(transaction, kCommitFailed);
}

}  // namespace tz::card_persistence
