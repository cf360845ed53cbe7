/*
 * Exercises create_cloze_note and update_cloze_note through the dispatcher on the NoteDatabase
 * fixture's database file. Each test checks the returned records, the stored rows, or that a
 * failure leaves snapshot() unchanged. create_two_gaps seeds note-1 with card-1 on cloze:c1 and
 * card-2 on cloze:c2, and the update tests edit that note through one of its cards. Expectations
 * compare whole row texts, so a schema change to cards or card_notes alters them.
 */
#include <gtest/gtest.h>

#include "note_database.h"

namespace tz::testing {
namespace {

class ClozeNote : public NoteDatabase {
 protected:
  // deck_id can be overridden so a test can name a deck that is absent from decks and hit the
  // foreign key.
  Json create_args(const Json& variants, const std::string& deck_id = "deck-1") {
    return {{"databasePath", path()}, {"noteId", "note-1"},
            {"deckId", deck_id},      {"contentJson", R"({"text":"{{c1::A}} {{c2::B}}"})"},
            {"variants", variants},   {"createdAt", "2024-05-01T10:00:00.000Z"}};
  }
  // updatedAt differs from createdAt, so created_at tells kept cards from added ones.
  Json update_args(const std::string& card_id, const Json& variants) {
    return {{"databasePath", path()},
            {"cardId", card_id},
            {"contentJson", R"({"text":"v2"})"},
            {"variants", variants},
            {"updatedAt", "2024-06-01T08:00:00.000Z"}};
  }
  void create_two_gaps() {
    call_command("create_cloze_note", create_args(Json::array({variant("card-1", "cloze:c1", "[...] B", "A"),
                                                               variant("card-2", "cloze:c2", "A [...]", "B")})));
  }
};

// The third variant is a positional array and is accepted like the object form; the records come
// back in input order, not sorted by id.
TEST_F(ClozeNote, CreateStoresOneNoteAndACardPerGapAndAnswersTheRecordsInOrder) {
  Json records =
      call_command("create_cloze_note", create_args(Json::array({variant("card-3", "cloze:c3", "  drei\n", "3"),
                                                                 variant("card-1", "cloze:c1", "eins", "1"),
                                                                 Json::array({"card-2", "cloze:c2", "zwei", " 2 "})})));
  // Front and back are trimmed: "  drei\n" becomes "drei" and " 2 " becomes "2".
  EXPECT_EQ(records.dump(),
            R"([{"id":"card-3","noteId":"note-1","deckId":"deck-1","templateKey":"cloze:c3","front":"drei","back":"3",)"
            R"("createdAt":"2024-05-01T10:00:00.000Z"},)"
            R"({"id":"card-1","noteId":"note-1","deckId":"deck-1","templateKey":"cloze:c1","front":"eins","back":"1",)"
            R"("createdAt":"2024-05-01T10:00:00.000Z"},)"
            R"({"id":"card-2","noteId":"note-1","deckId":"deck-1","templateKey":"cloze:c2","front":"zwei","back":"2",)"
            R"("createdAt":"2024-05-01T10:00:00.000Z"}])");
  EXPECT_EQ(rows("SELECT id, type, created_at, updated_at FROM card_notes"),
            "note-1|cloze|2024-05-01T10:00:00.000Z|2024-05-01T10:00:00.000Z\n");
  // SELECT * ties this expectation to the column order of cards; rowid order shows that the
  // inserts follow the variant order.
  EXPECT_EQ(rows("SELECT * FROM cards ORDER BY rowid"),
            "card-3|deck-1|drei|3|2024-05-01T10:00:00.000Z|NULL|NULL|NULL|note-1|cloze:c3\n"
            "card-1|deck-1|eins|1|2024-05-01T10:00:00.000Z|NULL|NULL|NULL|note-1|cloze:c1\n"
            "card-2|deck-1|zwei|2|2024-05-01T10:00:00.000Z|NULL|NULL|NULL|note-1|cloze:c2\n");
}

// Both failures, a trigger refusing card-2 after card-1 was inserted and the unknown deck 'x',
// give a fixed prefix plus the database's cause. Each rolls back everything, the note included.
TEST_F(ClozeNote, CreateThatFailsStoresNothing) {
  refuse_card_insert("card-2");
  const std::string before = snapshot();
  EXPECT_EQ(command_failure("create_cloze_note", create_args(Json::array({variant("card-1", "cloze:c1", "F", "B"),
                                                                          variant("card-2", "cloze:c2", "F", "B")}))),
            "Lückentext konnte nicht gespeichert werden: card insert refused");
  EXPECT_EQ(
      command_failure("create_cloze_note", create_args(Json::array({variant("card-1", "cloze:c1", "F", "B")}), "x")),
      "Lückentext konnte nicht gespeichert werden: FOREIGN KEY constraint failed");
  EXPECT_EQ(snapshot(), before);
}

// Cards are matched by template key. card-1 keeps its id (ignored-id is unused), its created_at
// and its history, while its front and back are overwritten and trimmed. card-3 is added, and
// card-2 goes even though it is the card the update names. The answer is null.
TEST_F(ClozeNote, UpdateKeepsCardsOfKeptGapsAddsNewGapsAndDropsTheRest) {
  create_two_gaps();
  give_history("card-1");
  give_history("card-2");
  const std::string kept_history = history_of("card-1");

  // Edited from gap 2, whose gap is gone: the edited card itself goes.
  EXPECT_EQ(call_command("update_cloze_note",
                         update_args("card-2", Json::array({variant("ignored-id", "cloze:c1", " [...] B2 ", "A2"),
                                                            variant("card-3", "cloze:c3", "A2 [...]", "C")}))),
            nullptr);

  // created_at stays, while content_json and updated_at change.
  EXPECT_EQ(rows("SELECT content_json, created_at, updated_at FROM card_notes"),
            "{\"text\":\"v2\"}|2024-05-01T10:00:00.000Z|2024-06-01T08:00:00.000Z\n");
  EXPECT_EQ(rows("SELECT id, deck_id, front, back, created_at, note_id, template_key FROM cards ORDER BY id"),
            "card-1|deck-1|[...] B2|A2|2024-05-01T10:00:00.000Z|note-1|cloze:c1\n"
            "card-3|deck-1|A2 [...]|C|2024-06-01T08:00:00.000Z|note-1|cloze:c3\n");
  EXPECT_EQ(history_of("card-1"), kept_history);
  EXPECT_EQ(history_of("card-3"), "NULL|NULL|NULL\n");
  // Only card-1's review and card_media row remain; card-2's rows went with the card.
  EXPECT_EQ(rows("SELECT card_id FROM reviews UNION ALL SELECT card_id FROM card_media"), "card-1\ncard-1\n");
}

// An added card takes the deck of the card named in the update (deck-2), not the note's deck-1.
TEST_F(ClozeNote, AddedGapsTakeTheEditedCardsDeck) {
  create_two_gaps();
  exec("UPDATE cards SET deck_id = 'deck-2' WHERE id = 'card-2'");
  call_command("update_cloze_note", update_args("card-2", Json::array({variant("card-9", "cloze:c9", "F", "B")})));
  EXPECT_EQ(rows("SELECT id, deck_id FROM cards"), "card-9|deck-2\n");
}

// twin shares cloze:c1 with card-1, so the first update writes into twin only. The second update
// omits cloze:c1 and deletes both cards.
TEST_F(ClozeNote, CardsSharingATemplateKeyUpdateTheOneReadLastAndAllGoWhenTheKeyIsDropped) {
  create_two_gaps();
  exec(
      "INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES "
      "('twin', 'deck-1', 'alt', 'alt', 't', 'note-1', 'cloze:c1')");
  call_command("update_cloze_note", update_args("card-2", Json::array({variant("x", "cloze:c1", "neu", "neu"),
                                                                       variant("card-2", "cloze:c2", "F", "B")})));
  EXPECT_EQ(rows("SELECT id, front FROM cards WHERE template_key = 'cloze:c1' ORDER BY id"),
            "card-1|[...] B\ntwin|neu\n");

  call_command("update_cloze_note", update_args("card-2", Json::array({variant("card-2", "cloze:c2", "F", "B")})));
  EXPECT_EQ(rows("SELECT id FROM cards"), "card-2\n");
}

// The UNIQUE failure on card-1, whose gap is dropped, shows that inserts run before dropped cards
// are deleted. The snapshot shows the note, gap c2 and card-2's history rolled back.
TEST_F(ClozeNote, UpdateThatFailsLeavesNoteCardsAndReviewsAsBefore) {
  create_two_gaps();
  give_history("card-2");
  const std::string before = snapshot();
  // card-1 exists already: inserting it for the new gap 5 fails after the note and gap 2 were written.
  EXPECT_EQ(command_failure("update_cloze_note",
                            update_args("card-2", Json::array({variant("x", "cloze:c2", "neu", "neu"),
                                                               variant("card-1", "cloze:c5", "F", "B")}))),
            "Lückentext konnte nicht aktualisiert werden: UNIQUE constraint failed: cards.id");
  EXPECT_EQ(snapshot(), before);
}

// Each refusal must change nothing, so the snapshot is compared after every case.
TEST_F(ClozeNote, UpdateGuards) {
  create_two_gaps();
  add_cards_of_other_notes();
  const std::string before = snapshot();
  const Json good = Json::array({variant("card-1", "cloze:c1", "F", "B")});
  const RefusedUpdate cases[] = {
      {"nobody", good, "Karte wurde nicht gefunden."},
      {"basic-card", good, "Ausgewählte Karte ist kein Lückentext."},
      {"loose", good, "Ausgewählte Karte ist kein Lückentext."},
      {"card-1", Json::array(), "Lückentext benötigt mindestens eine Lernkarte."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(command_failure("update_cloze_note", update_args(c.card_id, c.variants)), c.message) << c.card_id;
    EXPECT_EQ(snapshot(), before) << c.card_id;
  }
}

// A cloze note whose id is a single space passes the type check but is refused as blank.
TEST_F(ClozeNote, ABlankNoteIdOfAClozeNoteIsRefused) {
  exec(
      "INSERT INTO card_notes VALUES (' ', 'deck-1', 'cloze', '{}', 't', 't');"
      "INSERT INTO cards (id, deck_id, front, back, created_at, note_id) VALUES ('odd', 'deck-1', 'F', 'B', 't', ' ')");
  EXPECT_EQ(command_failure("update_cloze_note", update_args("odd", Json::array({variant("a", "cloze:c1", "F", "B")}))),
            "Lückentext besitzt keine gültige Note-ID.");
}

// c1 lacks the cloze: prefix. Validation runs before the database is opened, so no file appears at
// the missing path.
TEST_F(ClozeNote, InvalidVariantsAreReportedEvenWithoutADatabaseFile) {
  Json args = create_args(Json::array({variant("card-1", "c1", "F", "B")}));
  args["databasePath"] = (dir_ / "missing.db").string();
  EXPECT_EQ(command_failure("create_cloze_note", args), "Ungültiger Cloze-Template-Key: c1");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing.db"));
}

// A BLOB key on card-2 breaks reading the note's cards even though card-1 is the card edited. The
// message is the bare decode text, without the command's prefix.
TEST_F(ClozeNote, UnreadableExistingCardFailsWithTheDecodeTextAlone) {
  create_two_gaps();
  exec("UPDATE cards SET template_key = X'01' WHERE id = 'card-2'");
  EXPECT_EQ(
      command_failure("update_cloze_note", update_args("card-1", Json::array({variant("a", "cloze:c1", "F", "B")}))),
      "error occurred while decoding column \"template_key\": mismatched types; type text is not compatible "
      "with SQL type BLOB");
}

}  // namespace
}  // namespace tz::testing
