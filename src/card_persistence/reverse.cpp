/*
 * Creates and updates reverse notes, which hold exactly the two cards keyed reverse:a-to-b and
 * reverse:b-to-a. Creation validates and hands the trimmed variants to the shared
 * create_variant_note. The update validates, then inside one transaction finds the edited card and
 * checks its note and type. It then rewrites the note's content and reconciles its cards by
 * template key before committing.
 */
#include "card_persistence/reverse.h"

#include "card_persistence/command_steps.h"
#include "card_persistence/create_variant_note.h"
#include "card_persistence/edited_card.h"
#include "card_persistence/note_rows.h"
#include "card_persistence/reconcile.h"
#include "card_persistence/validation.h"
#include "database/open_database_connection.h"

namespace tz::card_persistence {
namespace {

constexpr std::string_view kUpdateFailed = "Beidseitig konnte nicht aktualisiert werden";

void validate(const std::vector<ReverseVariantInput>& variants) {
  // validate_reverse_variants returns a message for the first problem; that message becomes the
  // command's error before any database is opened.
  if (auto problem = validate_reverse_variants(variants)) throw CommandError(*problem);
}

}  // namespace

std::vector<CardRecord> create_reverse_note(const CreateVariantNote<ReverseVariantInput>& request) {
  validate(request.variants);
  return create_variant_note({request.database_path, request.database_folder.get(), request.note_id, request.deck_id,
                              "reverse", request.content_json, request.created_at, nullptr, request.statement_bounds},
                             trimmed_card_variants(request.variants),
                             {"Beidseitig konnte nicht gespeichert werden", kCommitFailedAscii});
}

// Unlike the cloze update: the note check comes before the type check, the note is written before
// its cards are read, and an added card is dated like the edited one.
void update_reverse_note(const UpdateVariantNote<ReverseVariantInput>& request) {
  validate(request.variants);
  auto connection =
      open_database_connection(request.database_path, request.statement_bounds, request.database_folder.get());
  auto transaction = begin_transaction(connection);

  auto card =
      find_edited_card(connection, request.card_id, "Beidseitig konnte nicht gelesen werden", ReadCreatedAt::yes);
  // The three checks throw in this order, so a card without a note reports that before any type
  // mismatch; each throw leaves before commit.
  if (!card) throw CommandError("Karte wurde nicht gefunden.");
  if (!card->note_id) throw CommandError("Beidseitig-Lerninhalt besitzt keine Note.");
  if (card->note_type != "reverse") throw CommandError("Der Lerninhalt ist nicht vom Typ Beidseitig.");
  const std::string& note_id = *card->note_id;

  const auto variants = trimmed_card_variants(request.variants);
  with_cause(kUpdateFailed,
             [&] { update_note_content(connection, note_id, "reverse", request.content_json, request.updated_at); });
  const auto existing = read_note_cards(connection, note_id, kUpdateFailed, kUpdateFailed);
  with_cause(kUpdateFailed, [&] {
    reconcile_note_cards(connection, existing, variants,
                         {note_id, card->deck_id, *card->created_at, UnsentCards::delete_mapped_card});
  });
  commit(transaction, kCommitFailedAscii);
}

}  // namespace tz::card_persistence
