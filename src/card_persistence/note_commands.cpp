/*
 * Command entry points for creating and updating notes of each kind. Each handler fills a request
 * struct from named arguments, runs a size check on the content and card texts once all arguments
 * are read, then calls the matching create or update function and converts its result into the
 * command's JSON answer. Creates answer one record object for a single card or an array of records
 * otherwise. Updates answer null, except image occlusion, which answers the replaced source path
 * or null.
 */
#include "card_persistence/note_commands.h"

#include <tuple>

#include "card_persistence/cloze.h"
#include "card_persistence/image_occlusion.h"
#include "card_persistence/reverse.h"
#include "card_persistence/single_card.h"
#include "card_persistence/validation.h"

// Each handler reads its arguments in the order of the command table, then runs the command.
namespace tz::card_persistence {
namespace {

// Shared by cloze and reverse notes, which differ only in their decoder. That decoder fixes the
// variant type, so decode errors name the right struct.
template <class Variant>
CreateVariantNote<Variant> read_create_variant_note(const ArgumentReader& args,
                                                    std::vector<Variant> (*decode_variants)(const Json&)) {
  CreateVariantNote<Variant> request;
  // database_path answers the path together with the folder that the path check opened. The folder
  // travels on, so the database is opened beneath it.
  std::tie(request.database_path, request.database_folder) =
      args.database_path("databasePath", PathRole::data_database);
  request.statement_bounds = args.statement_bounds();
  request.note_id = args.string("noteId");
  request.deck_id = args.string("deckId");
  request.content_json = args.string("contentJson");
  request.variants = args.decode("variants", decode_variants);
  request.created_at = args.string("createdAt");
  // The size check comes after every argument is decoded and before the command touches the
  // database.
  refuse_oversize_variants(request.content_json, request.variants);
  return request;
}

template <class Variant>
UpdateVariantNote<Variant> read_update_variant_note(const ArgumentReader& args,
                                                    std::vector<Variant> (*decode_variants)(const Json&)) {
  UpdateVariantNote<Variant> request;
  std::tie(request.database_path, request.database_folder) =
      args.database_path("databasePath", PathRole::data_database);
  request.statement_bounds = args.statement_bounds();
  request.card_id = args.string("cardId");
  request.content_json = args.string("contentJson");
  request.variants = args.decode("variants", decode_variants);
  request.updated_at = args.string("updatedAt");
  // Same order as on creation; an update carries a card id and an update time instead of note,
  // deck and creation time.
  refuse_oversize_variants(request.content_json, request.variants);
  return request;
}

}  // namespace

// The single-card form reads its texts as plain strings instead of a variants list and answers one
// record object rather than an array.
Json create_single_card_note_command(const ArgumentReader& args) {
  CreateSingleCardNote request;
  std::tie(request.database_path, request.database_folder) =
      args.database_path("databasePath", PathRole::data_database);
  request.statement_bounds = args.statement_bounds();
  request.card_id = args.string("cardId");
  request.note_id = args.string("noteId");
  request.deck_id = args.string("deckId");
  request.card_type = args.string("cardType");
  request.template_key = args.string("templateKey");
  request.content_json = args.string("contentJson");
  request.front = args.string("front");
  request.back = args.string("back");
  request.created_at = args.string("createdAt");
  // Front and back are checked together with the content JSON, as the variant forms check their
  // variants.
  refuse_oversize_texts(request.content_json, {request.front, request.back});
  return card_record_json(create_single_card_note(request));
}

Json update_single_card_note_command(const ArgumentReader& args) {
  UpdateSingleCardNote request;
  std::tie(request.database_path, request.database_folder) =
      args.database_path("databasePath", PathRole::data_database);
  request.statement_bounds = args.statement_bounds();
  request.card_id = args.string("cardId");
  request.fallback_note_id = args.string("fallbackNoteId");
  request.card_type = args.string("cardType");
  request.template_key = args.string("templateKey");
  request.content_json = args.string("contentJson");
  request.front = args.string("front");
  request.back = args.string("back");
  request.updated_at = args.string("updatedAt");
  refuse_oversize_texts(request.content_json, {request.front, request.back});
  update_single_card_note(request);
  // A successful update answers JSON null; every failure has already thrown.
  return nullptr;
}

Json create_cloze_note_command(const ArgumentReader& args) {
  return card_records_json(create_cloze_note(read_create_variant_note(args, decode_cloze_variants)));
}

Json update_cloze_note_command(const ArgumentReader& args) {
  update_cloze_note(read_update_variant_note(args, decode_cloze_variants));
  return nullptr;
}

Json create_reverse_note_command(const ArgumentReader& args) {
  return card_records_json(create_reverse_note(read_create_variant_note(args, decode_reverse_variants)));
}

Json update_reverse_note_command(const ArgumentReader& args) {
  update_reverse_note(read_update_variant_note(args, decode_reverse_variants));
  return nullptr;
}

Json create_image_occlusion_note_command(const ArgumentReader& args) {
  CreateImageOcclusionNote request;
  std::tie(request.database_path, request.database_folder) =
      args.database_path("databasePath", PathRole::data_database);
  request.statement_bounds = args.statement_bounds();
  request.note_id = args.string("noteId");
  request.deck_id = args.string("deckId");
  request.content_json = args.string("contentJson");
  // The image is required on creation and becomes the new note's media row.
  request.asset = args.decode("asset", decode_note_media_input);
  request.variants = args.decode("variants", decode_image_occlusion_variants);
  request.created_at = args.string("createdAt");
  refuse_oversize_variants(request.content_json, request.variants);
  return card_records_json(create_image_occlusion_note(request));
}

Json update_image_occlusion_note_command(const ArgumentReader& args) {
  UpdateImageOcclusionNote request;
  std::tie(request.database_path, request.database_folder) =
      args.database_path("databasePath", PathRole::data_database);
  request.statement_bounds = args.statement_bounds();
  request.card_id = args.string("cardId");
  request.content_json = args.string("contentJson");
  // The replacement image is optional. When it is absent, the source row stays as it is and the
  // answer is null.
  request.replacement_asset = args.decode_optional("replacementAsset", decode_note_media_input);
  request.variants = args.decode("variants", decode_image_occlusion_variants);
  request.updated_at = args.string("updatedAt");
  refuse_oversize_variants(request.content_json, request.variants);
  auto old_source_path = update_image_occlusion_note(request);
  // The path string lets the page remove the replaced file; null means there is nothing to remove.
  return old_source_path ? Json(*old_source_path) : Json(nullptr);
}

}  // namespace tz::card_persistence
