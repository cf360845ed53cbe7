/*
 * Exercises create_image_occlusion_note and update_image_occlusion_note on the NoteDatabase
 * fixture's database file. A create stores a note row, one image-occlusion-source row in
 * note_media and one card per mask. Updates match masks to cards by template key, may swap the
 * source rows for a replacement asset, and answer either the old source's relative path or null.
 * Failing commands must leave snapshot() unchanged.
 */
#include <gtest/gtest.h>

#include "note_database.h"

namespace tz::testing {
namespace {

// Builds a note media input with role image-occlusion-source; a create stores it as a note_media
// row of the new note.
Json asset(const std::string& id, const std::string& path, std::int64_t sort_order = 0) {
  return {{"id", id},
          {"role", "image-occlusion-source"},
          {"relativePath", path},
          {"mimeType", "image/png"},
          {"originalName", "herz.png"},
          {"sortOrder", sort_order}};
}

class ImageOcclusionNote : public NoteDatabase {
 protected:
  Json create_args(const Json& variants) {
    return {{"databasePath", path()},
            {"noteId", "note-1"},
            {"deckId", "deck-1"},
            {"contentJson", R"({"masks":3})"},
            {"asset", asset("source-1", "media/old.png")},
            {"variants", variants},
            {"createdAt", "2024-05-01T10:00:00.000Z"}};
  }
  // A null pointer omits replacementAsset entirely, which differs from sending JSON null; both
  // cases are tested.
  Json update_args(const std::string& card_id, const Json& variants, const Json* replacement = nullptr) {
    Json args = {{"databasePath", path()}, {"cardId", card_id}, {"contentJson", R"({"masks":2})"}};
    if (replacement) args["replacementAsset"] = *replacement;
    args["variants"] = variants;
    args["updatedAt"] = "2024-06-01T08:00:00.000Z";
    return args;
  }
  // card-1 has an empty front, which is allowed for masks.
  void create_three_masks() {
    call_command("create_image_occlusion_note", create_args(Json::array({variant("card-1", "mask:m1", "", " Herz "),
                                                                         variant("card-2", "mask:m2", "2", "Lunge"),
                                                                         variant("card-3", "mask:m3", "3", "Leber")})));
  }
};

// Front and back are trimmed, and an empty front is kept as "".
TEST_F(ImageOcclusionNote, CreateStoresNoteSourceRowAndOneCardPerMask) {
  Json records = call_command("create_image_occlusion_note",
                              create_args(Json::array({variant("card-1", "mask:m1", " 1\n", " Herz "),
                                                       variant("card-2", "mask:m2", "", "Lunge")})));
  EXPECT_EQ(records.dump(),
            R"([{"id":"card-1","noteId":"note-1","deckId":"deck-1","templateKey":"mask:m1","front":"1","back":"Herz",)"
            R"("createdAt":"2024-05-01T10:00:00.000Z"},)"
            R"({"id":"card-2","noteId":"note-1","deckId":"deck-1","templateKey":"mask:m2","front":"","back":"Lunge",)"
            R"("createdAt":"2024-05-01T10:00:00.000Z"}])");
  // The note type is image-occlusion, and content_json is stored as given.
  EXPECT_EQ(rows("SELECT type, content_json FROM card_notes"), "image-occlusion|{\"masks\":3}\n");
  EXPECT_EQ(rows("SELECT * FROM note_media"),
            "source-1|note-1|image-occlusion-source|media/old.png|image/png|herz.png|0\n");
  EXPECT_EQ(rows("SELECT id, front, back, note_id, template_key FROM cards ORDER BY rowid"),
            "card-1|1|Herz|note-1|mask:m1\ncard-2||Lunge|note-1|mask:m2\n");
}

// All five table sections are empty, so the note, the source row and card-1 were all rolled back.
TEST_F(ImageOcclusionNote, CreateThatFailsStoresNoNoteSourceRowOrCard) {
  refuse_card_insert("card-3");
  EXPECT_EQ(command_failure("create_image_occlusion_note",
                            create_args(Json::array({variant("card-1", "mask:m1", "", "Herz"),
                                                     variant("card-3", "mask:m3", "", "Leber")}))),
            "Bildverdeckung konnte nicht gespeichert werden: card insert refused");
  EXPECT_EQ(snapshot(), "--\n--\n--\n--\n");
}

TEST_F(ImageOcclusionNote, UpdateReplacesTheSourceRowsAndReconcilesTheMasks) {
  create_three_masks();
  // Adds a second source row with sort order -1 and a thumbnail row, to show which rows a
  // replacement touches.
  exec(
      "INSERT INTO note_media VALUES ('source-0', 'note-1', 'image-occlusion-source', 'media/first.png', 'image/png', "
      "'a.png', -1), ('thumb', 'note-1', 'thumbnail', 'media/thumb.png', 'image/png', 't.png', 0)");
  give_history("card-1");
  give_history("card-2");
  const std::string kept_history = history_of("card-1");

  const Json replacement = asset("source-2", "media/new.png", 0);
  // card-1 keeps its id, created_at and history under mask:m1, and gets the new front "eins" and a
  // trimmed back. card-4 is added, and card-2 and card-3 go.
  Json answer = call_command("update_image_occlusion_note",
                             update_args("card-2",
                                         Json::array({variant("ignored", "mask:m1", "eins", "Herz "),
                                                      variant("card-4", "mask:m4", "", "Milz")}),
                                         &replacement));

  // The answer is the path of source-0 (sort order -1), not source-1's media/old.png. Both source
  // rows are replaced by source-2, while the thumbnail row stays.
  EXPECT_EQ(answer, "media/first.png");
  EXPECT_EQ(rows("SELECT id, relative_path FROM note_media ORDER BY id"),
            "source-2|media/new.png\nthumb|media/thumb.png\n");
  EXPECT_EQ(rows("SELECT content_json, updated_at FROM card_notes"), "{\"masks\":2}|2024-06-01T08:00:00.000Z\n");
  EXPECT_EQ(rows("SELECT id, deck_id, front, back, created_at, template_key FROM cards ORDER BY id"),
            "card-1|deck-1|eins|Herz|2024-05-01T10:00:00.000Z|mask:m1\n"
            "card-4|deck-1||Milz|2024-06-01T08:00:00.000Z|mask:m4\n");
  EXPECT_EQ(history_of("card-1"), kept_history);
  // card-2's review left with the card.
  EXPECT_EQ(rows("SELECT card_id FROM reviews"), "card-1\n");
}

// With no replacement, whether the key is absent or JSON null, note_media is untouched and the
// answer is null.
TEST_F(ImageOcclusionNote, UpdateWithoutReplacementLeavesTheImageRowsAndAnswersNull) {
  create_three_masks();
  const std::string media = rows("SELECT * FROM note_media");
  const Json masks = Json::array({variant("card-1", "mask:m1", "", "Herz")});
  const Json null_replacement = nullptr;
  EXPECT_EQ(call_command("update_image_occlusion_note", update_args("card-1", masks)), nullptr);
  EXPECT_EQ(call_command("update_image_occlusion_note", update_args("card-1", masks, &null_replacement)), nullptr);
  EXPECT_EQ(rows("SELECT * FROM note_media"), media);

  // Without a source row a replacement is only inserted.
  exec("DELETE FROM note_media");
  const Json replacement = asset("source-2", "media/new.png");
  // With no old source row there is no path to answer, so the result is still null.
  EXPECT_EQ(call_command("update_image_occlusion_note", update_args("card-1", masks, &replacement)), nullptr);
  EXPECT_EQ(rows("SELECT id FROM note_media"), "source-2\n");
}

// The trigger fails on card-5. The snapshot then shows the note, source rows, cards and card-3's
// history exactly as before.
TEST_F(ImageOcclusionNote, UpdateThatFailsUndoesNoteAndSourceReplacement) {
  create_three_masks();
  give_history("card-3");
  refuse_card_insert("card-5");
  const std::string before = snapshot();
  const Json replacement = asset("source-2", "media/new.png");
  EXPECT_EQ(
      command_failure(
          "update_image_occlusion_note",
          update_args("card-1",
                      Json::array({variant("card-1", "mask:m1", "", "neu"), variant("card-5", "mask:m5", "", "Milz")}),
                      &replacement)),
      "Bildverdeckung konnte nicht aktualisiert werden: card insert refused");
  EXPECT_EQ(snapshot(), before);
}

// An unknown card, a card of a basic note and a card without a note are each refused with their
// own message, and none of them changes anything.
TEST_F(ImageOcclusionNote, UpdateGuards) {
  create_three_masks();
  add_cards_of_other_notes();
  const std::string before = snapshot();
  const Json good = Json::array({variant("card-1", "mask:m1", "", "Herz")});
  // The back is the mask's label, so an empty back is refused even though the front is filled.
  const RefusedUpdate cases[] = {
      {"nobody", good, "Karte wurde nicht gefunden."},
      {"basic-card", good, "Ausgewählte Karte ist keine Bildverdeckung."},
      {"loose", good, "Ausgewählte Karte ist keine Bildverdeckung."},
      {"card-1", Json::array({variant("card-1", "mask:m1", "F", "")}), "Jede Maske benötigt eine Bezeichnung."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(command_failure("update_image_occlusion_note", update_args(c.card_id, c.variants)), c.message)
        << c.card_id;
    EXPECT_EQ(snapshot(), before) << c.card_id;
  }
}

// Reading the old source path during a replacement fails on the BLOB value. The message is the
// bare decode text, with no command prefix.
TEST_F(ImageOcclusionNote, UnreadableOldSourcePathFailsWithTheDecodeTextAlone) {
  create_three_masks();
  exec("UPDATE note_media SET relative_path = X'00'");
  const Json replacement = asset("source-2", "media/new.png");
  EXPECT_EQ(
      command_failure("update_image_occlusion_note",
                      update_args("card-1", Json::array({variant("card-1", "mask:m1", "", "Herz")}), &replacement)),
      "error occurred while decoding column \"relative_path\": mismatched types; type text is not compatible "
      "with SQL type BLOB");
}

}  // namespace
}  // namespace tz::testing
