/*
 * Creates and updates cloze notes. Both paths validate the variants first and throw the
 * validator's message before the database is opened. Creation hands the insert to
 * create_variant_note with the type "cloze" and no image row. An update opens its own connection
 * and immediate transaction, checks that the edited card belongs to a cloze note with a usable
 * note id, reads that note's cards, rewrites the content, reconciles the cards and then commits.
 */
#include "card_persistence/cloze.h"

#include "card_persistence/command_steps.h"
#include "card_persistence/create_variant_note.h"
#include "card_persistence/edited_card.h"
#include "card_persistence/note_rows.h"
#include "card_persistence/reconcile.h"
#include "card_persistence/validation.h"
#include "common/unicode_trim.h"
#include "database/open_database_connection.h"

namespace tz::card_persistence {
namespace {

void validate(const std::vector<ClozeVariantInput>& variants) {
  if (auto problem = validate_cloze_variants(variants)) throw CommandError(*problem);
}

}  // namespace

std::vector<CardRecord> create_cloze_note(const CreateVariantNote<ClozeVariantInput>& request) {
  // Validation runs on the untrimmed variants; the trimmed copies are made only afterwards, for
  // storage.
  validate(request.variants);
  return create_variant_note({request.database_path, request.database_folder.get(), request.note_id, request.deck_id,
                              "cloze", request.content_json, request.created_at, nullptr, request.statement_bounds},
                             trimmed_card_variants(request.variants),
                             {"Lückentext konnte nicht gespeichert werden", kCommitFailed});
}

void update_cloze_note(const UpdateVariantNote<ClozeVariantInput>& request) {
  validate(request.variants);
  auto connection =
      open_database_connection(request.database_path, request.statement_bounds, request.database_folder.get());
  auto transaction = begin_transaction(connection);

  auto card =
      find_edited_card(connection, request.card_id, "Lückentext konnte nicht geladen werden", ReadCreatedAt::no);
  // The checks run in this order. A card whose note row is missing has no note_type, so it fails
  // the type check and never reaches the note id check.
  if (!card) throw CommandError("Karte wurde nicht gefunden.");
  if (card->note_type != "cloze") throw CommandError("Ausgewählte Karte ist kein Lückentext.");
  if (!card->note_id || is_blank(*card->note_id)) throw CommandError("Lückentext besitzt keine gültige Note-ID.");
  const std::string& note_id = *card->note_id;

  // The existing cards are read inside the same transaction and before any write, so the
  // reconciliation compares against the rows as they were at the start. The empty decode context
  // passes a column-decoding error on with its own text.
  const auto existing =
      read_note_cards(connection, note_id, "Bestehende Cloze-Karten konnten nicht geladen werden", "");
  const auto variants = trimmed_card_variants(request.variants);
  // The content update and the reconciliation share one failure message. If either one throws, the
  // commit below is never reached.
  with_cause("Lückentext konnte nicht aktualisiert werden", [&] {
    update_note_content(connection, note_id, "cloze", request.content_json, request.updated_at);
    reconcile_note_cards(connection, existing, variants,
                         {note_id, card->deck_id, request.updated_at, UnsentCards::delete_every_row});
  });
  commit(transaction, kCommitFailed);
}

}  // namespace tz::card_persistence
