/*
 * Tests the create_reverse_note and update_reverse_note commands through the NoteDatabase fixture.
 * Each test checks the returned records and the rows left in card_notes, cards and reviews. Every
 * test creates note-1 in deck-1 with one card per direction (template keys reverse:a-to-b and
 * reverse:b-to-a), then reshapes rows with raw SQL before it calls update. Update matches existing
 * cards by template key rather than by the ids it is sent, keeps the history of each matched card,
 * and leaves the database as it was when a guard or an insert fails.
 */
#include <gtest/gtest.h>

#include "note_database.h"

namespace tz::testing {
namespace {

class ReverseNote : public NoteDatabase {
 protected:
  // Arguments for create_reverse_note. The creation time is fixed, so the stored created_at values
  // can be compared verbatim. The variants decide the card ids and the order in which the cards
  // are stored.
  Json create_args(const Json& variants) {
    return {{"databasePath", path()}, {"noteId", "note-1"},
            {"deckId", "deck-1"},     {"contentJson", R"({"a":"Hund","b":"dog"})"},
            {"variants", variants},   {"createdAt", "2024-05-01T10:00:00.000Z"}};
  }
  // Update reaches the note through one of its cards (cardId), not through the note id. The
  // timestamp reappears as card_notes.updated_at.
  Json update_args(const std::string& card_id, const Json& variants) {
    return {{"databasePath", path()},
            {"cardId", card_id},
            {"contentJson", R"({"a":"Katze","b":"cat"})"},
            {"variants", variants},
            {"updatedAt", "2024-06-01T08:00:00.000Z"}};
  }
  // A valid pair with one card per direction. The padded " Katze " and the trailing newline in
  // "cat\n" let the update test show that texts are stored trimmed, as Katze and cat. The default
  // ids a and b match the cards that create makes from these same variants.
  static Json both_directions(const std::string& a_id = "a", const std::string& b_id = "b") {
    return Json::array(
        {variant(a_id, "reverse:a-to-b", " Katze ", "cat\n"), variant(b_id, "reverse:b-to-a", "cat", "Katze")});
  }
};

TEST_F(ReverseNote, CreateStoresAReverseNoteWithItsTwoCardsInOrder) {
  // The b-to-a variant is sent first, and both the records and the rows keep that order, so the
  // cards are not sorted by key.
  Json records =
      call_command("create_reverse_note", create_args(Json::array({variant("b", "reverse:b-to-a", "dog", "Hund"),
                                                                   variant("a", "reverse:a-to-b", "Hund", "dog")})));
  EXPECT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["id"], "b");
  EXPECT_EQ(records[1]["templateKey"], "reverse:a-to-b");
  EXPECT_EQ(rows("SELECT type FROM card_notes"), "reverse\n");
  // Both cards take created_at from the note's createdAt.
  EXPECT_EQ(rows("SELECT id, template_key, created_at FROM cards ORDER BY rowid"),
            "b|reverse:b-to-a|2024-05-01T10:00:00.000Z\na|reverse:a-to-b|2024-05-01T10:00:00.000Z\n");
}

TEST_F(ReverseNote, UpdateKeepsTheDirectionCardAddsTheMissingOneAndDropsStrangers) {
  call_command("create_reverse_note", create_args(Json::array({variant("a", "reverse:a-to-b", "Hund", "dog"),
                                                               variant("b", "reverse:b-to-a", "dog", "Hund")})));
  // The note lost its b-to-a card and gained a stray one.
  exec(
      "DELETE FROM cards WHERE id = 'b';"
      "INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES "
      "('stray', 'deck-1', 'F', 'B', 't', 'note-1', 'basic');"
      "UPDATE cards SET created_at = '2024-04-04T04:04:04.000Z', deck_id = 'deck-2' WHERE id = 'a'");
  // Both the kept card and the stray card get history. Afterwards only review-a is left, so the
  // stray's review rows go with the stray card.
  give_history("a");
  give_history("stray");
  const std::string history = history_of("a");

  // The a-to-b id "ignored" is never used, because card a already holds that key and is updated in
  // place. No card holds b-to-a, so new-b is inserted. A successful update answers null.
  EXPECT_EQ(call_command("update_reverse_note", update_args("a", both_directions("ignored", "new-b"))), nullptr);

  EXPECT_EQ(rows("SELECT content_json, updated_at FROM card_notes"),
            "{\"a\":\"Katze\",\"b\":\"cat\"}|2024-06-01T08:00:00.000Z\n");
  // new-b takes deck-2 and the created_at that card a was given, not deck-1 or the note's
  // timestamps. The stray basic card is gone.
  EXPECT_EQ(rows("SELECT id, deck_id, front, back, created_at, template_key FROM cards ORDER BY id"),
            "a|deck-2|Katze|cat|2024-04-04T04:04:04.000Z|reverse:a-to-b\n"
            "new-b|deck-2|cat|Katze|2024-04-04T04:04:04.000Z|reverse:b-to-a\n");
  EXPECT_EQ(history_of("a"), history);
  EXPECT_EQ(rows("SELECT id FROM reviews"), "review-a\n");
}

// Only the card a key maps to (the one read last) takes part: it is updated, or deleted when its
// key is not sent; a card it displaced is left alone either way.
TEST_F(ReverseNote, CardsSharingAKeyLeaveAllButTheOneReadLastAlone) {
  call_command("create_reverse_note", create_args(both_directions()));
  exec(
      "INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES "
      "('twin', 'deck-1', 'alt', 'alt', 't', 'note-1', 'reverse:a-to-b'),"
      "('stray-1', 'deck-1', 'F', 'B', 't', 'note-1', 'basic'), ('stray-2', 'deck-1', 'F', 'B', 't', 'note-1', "
      "'basic')");
  // twin is read after a, so it holds the a-to-b key and takes "neu" while a keeps Katze. In the
  // same way stray-2 displaces stray-1 under basic, and stray-2 is the only stray deleted.
  call_command("update_reverse_note", update_args("b", Json::array({variant("x", "reverse:a-to-b", "neu", "neu"),
                                                                    variant("y", "reverse:b-to-a", "cat", "Katze")})));
  EXPECT_EQ(rows("SELECT id, front FROM cards ORDER BY id"), "a|Katze\nb|cat\nstray-1|F\ntwin|neu\n");
}

TEST_F(ReverseNote, UpdateThatFailsLeavesEverythingAsBefore) {
  call_command("create_reverse_note", create_args(both_directions()));
  exec("DELETE FROM cards WHERE id = 'b'");
  give_history("a");
  // The refusal comes while the missing b-to-a card is being inserted. An equal snapshot therefore
  // shows that nothing of the update stays: not the note, not card a, not the history.
  refuse_card_insert("new-b");
  const std::string before = snapshot();
  // The message is a fixed prefix followed by the underlying error text.
  EXPECT_EQ(command_failure("update_reverse_note", update_args("a", both_directions("a", "new-b"))),
            "Beidseitig konnte nicht aktualisiert werden: card insert refused");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ReverseNote, UpdateGuardsCheckTheNoteBeforeItsType) {
  call_command("create_reverse_note", create_args(both_directions()));
  // Adds a cloze note with one cloze card, and a reverse-keyed card whose note_id is NULL.
  exec(
      "INSERT INTO card_notes VALUES ('cloze-note', 'deck-1', 'cloze', '{}', 't', 't');"
      "INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES "
      "('cloze-card', 'deck-1', 'F', 'B', 't', 'cloze-note', 'cloze:c1'),"
      "('loose', 'deck-1', 'F', 'B', 't', NULL, 'reverse:a-to-b')");
  const std::string before = snapshot();
  // The cases follow the guard order: unknown card, card without a note, note of another type,
  // then a wrong variant count. The last case uses card a, which passes the first three guards, so
  // only the count check can refuse it.
  const RefusedUpdate cases[] = {
      {"nobody", both_directions(), "Karte wurde nicht gefunden."},
      {"loose", both_directions(), "Beidseitig-Lerninhalt besitzt keine Note."},
      {"cloze-card", both_directions(), "Der Lerninhalt ist nicht vom Typ Beidseitig."},
      {"a", Json::array({variant("a", "reverse:a-to-b", "F", "B")}), "Beidseitig benoetigt genau zwei Lernkarten."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(command_failure("update_reverse_note", update_args(c.card_id, c.variants)), c.message) << c.card_id;
    EXPECT_EQ(snapshot(), before) << c.card_id;
  }
}

TEST_F(ReverseNote, CreateThatFailsStoresNothing) {
  // b is the second variant. The zero counts show that nothing inserted before the refusal is
  // kept, the note included.
  refuse_card_insert("b");
  EXPECT_EQ(command_failure("create_reverse_note", create_args(both_directions())),
            "Beidseitig konnte nicht gespeichert werden: card insert refused");
  EXPECT_EQ(rows("SELECT count(*) FROM card_notes UNION ALL SELECT count(*) FROM cards"), "0\n0\n");
}

}  // namespace
}  // namespace tz::testing
