/*
 * Creates and updates image-occlusion notes. Creation hands the source image to
 * create_variant_note as the note's media row, which is written between the note and its cards. An
 * update uses one immediate transaction. It checks that the edited card belongs to an
 * image-occlusion note with a usable id, reads that note's cards, and reads the current source
 * image path when a replacement is sent. It then rewrites the content, swaps the source row,
 * reconciles the cards and commits, answering the old path.
 */
#include "card_persistence/image_occlusion.h"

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

// The same constant is both the type stored on creation and the type an update demands, so the two
// cannot drift apart.
constexpr std::string_view kNoteType = "image-occlusion";
// The role whose rows an update replaces, and whose first path it answers, when a replacement
// image is sent.
constexpr std::string_view kSourceRole = "image-occlusion-source";

void validate(const std::vector<ImageOcclusionVariantInput>& variants) {
  if (auto problem = validate_image_occlusion_variants(variants)) throw CommandError(*problem);
}

}  // namespace

std::vector<CardRecord> create_image_occlusion_note(const CreateImageOcclusionNote& request) {
  validate(request.variants);
  return create_variant_note(
      {request.database_path, request.database_folder.get(), request.note_id, request.deck_id, kNoteType,
       request.content_json, request.created_at, &request.asset, request.statement_bounds},
      trimmed_card_variants(request.variants), {"Bildverdeckung konnte nicht gespeichert werden", kCommitFailed});
}

std::optional<std::string> update_image_occlusion_note(const UpdateImageOcclusionNote& request) {
  validate(request.variants);
  auto connection =
      open_database_connection(request.database_path, request.statement_bounds, request.database_folder.get());
  auto transaction = begin_transaction(connection);

  auto card =
      find_edited_card(connection, request.card_id, "Bildverdeckung konnte nicht geladen werden", ReadCreatedAt::no);
  if (!card) throw CommandError("Karte wurde nicht gefunden.");
  if (card->note_type != kNoteType) throw CommandError("Ausgewählte Karte ist keine Bildverdeckung.");
  if (!card->note_id || is_blank(*card->note_id)) throw CommandError("Bildverdeckung besitzt keine gültige Note-ID.");
  const std::string& note_id = *card->note_id;

  const auto existing =
      read_note_cards(connection, note_id, "Bestehende Masken-Karten konnten nicht geladen werden", "");
  std::optional<std::string> old_source_path;
  // The old path must be read before delete_note_media removes its row; read afterwards, it could
  // no longer be found. Without a replacement, nothing is read and the answer stays nullopt.
  if (request.replacement_asset) {
    old_source_path = with_cause("", [&] { return first_note_media_path(connection, note_id, kSourceRole); });
  }

  const auto variants = trimmed_card_variants(request.variants);
  with_cause("Bildverdeckung konnte nicht aktualisiert werden", [&] {
    update_note_content(connection, note_id, kNoteType, request.content_json, request.updated_at);
    // The old source rows are deleted before the new row is inserted, so a new row carrying the
    // same role is not removed along with them.
    if (request.replacement_asset) {
      delete_note_media(connection, note_id, kSourceRole);
      insert_note_media(connection, note_id, *request.replacement_asset);
    }
    reconcile_note_cards(connection, existing, variants,
                         {note_id, card->deck_id, request.updated_at, UnsentCards::delete_every_row});
  });
  commit(transaction, kCommitFailed);
  // The path is answered only after the commit, so the page never removes a file whose row was
  // kept by a failed update.
  return old_source_path;
}

}  // namespace tz::card_persistence
