/*
 * Stores a new note, its optional image row and its cards in one immediate transaction.
 */
#include "card_persistence/create_variant_note.h"

#include "card_persistence/command_steps.h"
#include "card_persistence/note_rows.h"
#include "database/open_database_connection.h"

namespace tz::card_persistence {

std::vector<CardRecord> create_variant_note(const VariantNote& note, std::vector<CardVariant> variants,
                                            const CreateMessages& messages) {
  auto connection =
      open_database_connection(std::string(note.database_path), note.statement_bounds, note.database_folder);
  auto transaction = begin_transaction(connection);
  // All three inserts share the caller's save message. Any SQLite failure among them throws before
  // the commit.
  with_cause(messages.save_failed, [&] {
    insert_note(connection,
                {note.note_id, note.deck_id, note.type, note.content_json, note.created_at, note.created_at});
    if (note.media) insert_note_media(connection, note.note_id, *note.media);
    insert_note_cards(connection, variants, note.note_id, note.deck_id, note.created_at);
  });
  commit(transaction, messages.commit_failed);
  // The records are built only after a successful commit, so a failed save or commit never answers
  // records. The views are copied into strings because the records own their text.
  return build_card_records(std::move(variants), std::string(note.note_id), std::string(note.deck_id),
                            std::string(note.created_at));
}

}  // namespace tz::card_persistence
