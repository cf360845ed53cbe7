/*
 * Tests create_single_card_note and update_single_card_note through the NoteDatabase fixture.
 * Create stores one card_notes row and one cards row and answers with a record. Update rewrites
 * both rows and leaves the card's history as it was. Further tests cover overlapping creates,
 * rollback when any step fails, refusal of a card type before the database is opened, the fallback
 * note for a card without a usable note, and how a failure to decode a lookup column is reported.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "note_database.h"

namespace tz::testing {
namespace {

class SingleCardNote : public NoteDatabase {
 protected:
  // Front and back carry surrounding whitespace, so the stored Frage and Antwort show the
  // trimming. The deck can be overridden to hit the foreign key.
  Json create_args(const std::string& card_id, const std::string& note_id, const std::string& deck_id = "deck-1") {
    return {{"databasePath", path()},
            {"cardId", card_id},
            {"noteId", note_id},
            {"deckId", deck_id},
            {"cardType", "basic"},
            {"templateKey", "basic"},
            {"contentJson", R"({"front":"Frage","back":"Antwort"})"},
            {"front", "  Frage\n"},
            {"back", "\tAntwort "},
            {"createdAt", "2024-05-01T10:00:00.000Z"}};
  }
  // The card type is also sent as the template key, so changing the type changes both.
  // fallbackNoteId names the note that update creates for a card without a usable note.
  Json update_args(const std::string& card_id, const std::string& card_type = "basic") {
    return {{"databasePath", path()},  {"cardId", card_id},        {"fallbackNoteId", "fallback-note"},
            {"cardType", card_type},   {"templateKey", card_type}, {"contentJson", R"({"v":2})"},
            {"front", " Neue Frage "}, {"back", "Neue Antwort\n"}, {"updatedAt", "2024-06-01T08:00:00.000Z"}};
  }
};

TEST_F(SingleCardNote, CreateStoresNoteAndTrimmedCardAndAnswersOneRecord) {
  Json record = call_command("create_single_card_note", create_args("card-1", "note-1"));
  // The record holds the trimmed texts and both ids, but neither the type nor the template key.
  EXPECT_EQ(record.dump(), R"({"id":"card-1","noteId":"note-1","deckId":"deck-1","front":"Frage","back":"Antwort",)"
                           R"("createdAt":"2024-05-01T10:00:00.000Z"})");
  EXPECT_EQ(rows("SELECT * FROM card_notes"),
            "note-1|deck-1|basic|{\"front\":\"Frage\",\"back\":\"Antwort\"}|2024-05-01T10:00:00.000Z|"
            "2024-05-01T10:00:00.000Z\n");
  // created_at comes from the note's createdAt, and the three NULL columns are left unset by
  // create.
  EXPECT_EQ(rows("SELECT * FROM cards"),
            "card-1|deck-1|Frage|Antwort|2024-05-01T10:00:00.000Z|NULL|NULL|NULL|note-1|basic\n");
}

// The card import keeps several creates in flight; each waits for the others' transactions.
TEST_F(SingleCardNote, OverlappingCreatesAllCommit) {
  // 4 threads times 40 creates give the 160 cards expected at the end, each with its own note.
  constexpr int kThreads = 4;
  constexpr int kCreatesEach = 40;
  std::mutex failures_lock;
  std::vector<std::string> failures;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCreatesEach; ++i) {
        const std::string id = std::to_string(t) + "-" + std::to_string(i);
        std::string failure = command_failure("create_single_card_note", create_args("card-" + id, "note-" + id));
        // command_failure answers "<succeeded>" when the command went through. Any other text is
        // collected under the lock, because every thread shares the vector.
        if (failure == "<succeeded>") continue;
        std::lock_guard lock(failures_lock);
        failures.push_back(failure);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<std::string>{});
  // Equal totals mean that no create was lost and no two creates shared a note id.
  EXPECT_EQ(rows("SELECT count(*), count(DISTINCT note_id) FROM cards"), "160|160\n");
}

TEST_F(SingleCardNote, CreateThatFailsStoresNothing) {
  call_command("create_single_card_note", create_args("card-1", "note-1"));
  const std::string before = snapshot();
  struct Case {
    const char* name;
    Json args;
    const char* message;
  };
  // The refusal is registered before the cases, so only the third case, card id refused-card,
  // reaches it. The note-2 row that case has just inserted must be undone as well.
  refuse_card_insert("refused-card");
  // A repeated note id fails on the card_notes UNIQUE key, and an unknown deck fails on the
  // foreign key. In both cases SQLite's text follows the fixed prefix.
  const Case cases[] = {
      {"note id taken", create_args("card-2", "note-1"),
       "Karte konnte nicht gespeichert werden: UNIQUE constraint failed: card_notes.id"},
      {"no such deck", create_args("card-2", "note-2", "deck-x"),
       "Karte konnte nicht gespeichert werden: FOREIGN KEY constraint failed"},
      {"card insert fails after the note", create_args("refused-card", "note-2"),
       "Karte konnte nicht gespeichert werden: card insert refused"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(command_failure("create_single_card_note", c.args), c.message) << c.name;
    EXPECT_EQ(snapshot(), before) << c.name;
  }
}

TEST_F(SingleCardNote, UnsupportedTypeIsRefusedBeforeTheDatabaseIsOpened) {
  // The match is exact: a capital letter, a trailing blank and the other note types cloze and
  // reverse are all refused.
  for (const char* type : {"cloze", "Basic", "basic ", "reverse"}) {
    Json args = create_args("c", "n");
    // The path names a file that does not exist, so getting the type message instead of an open
    // error shows that the type check comes first.
    args["databasePath"] = (dir_ / "missing.db").string();
    args["cardType"] = type;
    EXPECT_EQ(command_failure("create_single_card_note", args),
              std::string("Kartentyp wird von der Single-Card-Persistenz nicht unterstützt: ") + type);
    Json update = update_args("c", type);
    update["databasePath"] = (dir_ / "missing.db").string();
    EXPECT_EQ(command_failure("update_single_card_note", update),
              std::string("Kartentyp wird von der Single-Card-Persistenz nicht unterstützt: ") + type);
  }
}

TEST_F(SingleCardNote, UpdateRewritesNoteAndCardAndKeepsTheLearningState) {
  call_command("create_single_card_note", create_args("card-1", "note-1"));
  give_history("card-1");
  const std::string history = history_of("card-1");

  // created_at is kept, while content and updated_at are replaced. The card keeps its note and
  // takes the trimmed new texts.
  EXPECT_EQ(call_command("update_single_card_note", update_args("card-1")), nullptr);
  EXPECT_EQ(rows("SELECT * FROM card_notes"),
            "note-1|deck-1|basic|{\"v\":2}|2024-05-01T10:00:00.000Z|2024-06-01T08:00:00.000Z\n");
  EXPECT_EQ(rows("SELECT id, deck_id, front, back, created_at, note_id, template_key FROM cards"),
            "card-1|deck-1|Neue Frage|Neue Antwort|2024-05-01T10:00:00.000Z|note-1|basic\n");
  EXPECT_EQ(history_of("card-1"), history);
}

TEST_F(SingleCardNote, UpdateOfACardWithoutUsableNoteGivesItTheFallbackNote) {
  for (const char* stored_note_id : {"NULL", "'  '"}) {
    // Each pass starts from an empty pair of tables and a card inserted without a note.
    exec(
        "DELETE FROM cards; DELETE FROM card_notes;"
        "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES "
        "('loose', 'deck-2', 'F', 'B', '2023-03-03T03:03:03.000Z')");
    // The blank id passes the schema's note check only while that check is off.
    exec("DROP TRIGGER trg_cards_note_exists_update; UPDATE cards SET note_id = " + std::string(stored_note_id) + "; " +
         fresh_schema_sql());
    give_history("loose");
    const std::string history = history_of("loose");

    // typed-recall becomes both the fallback note's type and the card's template key. The note
    // takes its deck and created_at from the card: deck-2 and 2023-03-03.
    EXPECT_EQ(call_command("update_single_card_note", update_args("loose", "typed-recall")), nullptr) << stored_note_id;
    EXPECT_EQ(rows("SELECT * FROM card_notes"),
              "fallback-note|deck-2|typed-recall|{\"v\":2}|2023-03-03T03:03:03.000Z|2024-06-01T08:00:00.000Z\n");
    EXPECT_EQ(rows("SELECT note_id, template_key, front FROM cards"), "fallback-note|typed-recall|Neue Frage\n");
    EXPECT_EQ(history_of("loose"), history);
    // Removes the history rows this pass added before the next pass rebuilds the same card.
    exec("DELETE FROM reviews; DELETE FROM card_media;");
  }
}

TEST_F(SingleCardNote, UpdateGuardsLeaveEverythingAsItWas) {
  call_command("create_single_card_note", create_args("card-1", "note-1"));
  // The insert trigger is dropped only so that the dangling card, whose gone-note does not exist,
  // can be stored.
  exec(
      "INSERT INTO card_notes VALUES ('cloze-note', 'deck-1', 'cloze', '{}', 't', 't');"
      "INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES "
      "('cloze-card', 'deck-1', 'F', 'B', 't', 'cloze-note', 'cloze:c1');"
      "DROP TRIGGER trg_cards_note_exists_insert;"
      "INSERT INTO cards (id, deck_id, front, back, created_at, note_id) VALUES "
      "('dangling', 'deck-1', 'F', 'B', 't', 'gone-note');" +
      fresh_schema_sql());
  const std::string before = snapshot();
  struct Case {
    const char* card_id;
    const char* message;
  };
  // dangling has a non-blank note id that names no note, so it fails as an update error instead of
  // getting the fallback note that a NULL or blank id gets.
  const Case cases[] = {
      {"nobody", "Karte wurde nicht gefunden."},
      {"cloze-card", "Kartentyp kann nicht von cloze nach basic geändert werden."},
      {"dangling", "Karte konnte nicht aktualisiert werden: Invalid cards.note_id"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(command_failure("update_single_card_note", update_args(c.card_id)), c.message) << c.card_id;
    EXPECT_EQ(snapshot(), before) << c.card_id;
  }
}

TEST_F(SingleCardNote, UpdateThatFailsAtTheCardUndoesTheNewNote) {
  // The loose card has no note, so update must add the fallback note before it touches the card.
  // The trigger aborts the card update, and the equal snapshot shows the new note is undone.
  exec(
      "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ('loose', 'deck-1', 'F', 'B', 't');"
      "CREATE TRIGGER refuse_card_update BEFORE UPDATE ON cards BEGIN SELECT RAISE(ABORT, 'card update refused'); END");
  const std::string before = snapshot();
  EXPECT_EQ(command_failure("update_single_card_note", update_args("loose")),
            "Karte konnte nicht aktualisiert werden: card update refused");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(SingleCardNote, UnreadableLookupColumnFailsWithTheDecodeTextAlone) {
  call_command("create_single_card_note", create_args("card-1", "note-1"));
  exec("UPDATE cards SET created_at = X'00'");
  // The decode error comes back on its own, without the prefix that update puts on other failures.
  EXPECT_EQ(command_failure("update_single_card_note", update_args("card-1")),
            "error occurred while decoding column \"created_at\": mismatched types; type text is not compatible with "
            "SQL type BLOB");
}

}  // namespace
}  // namespace tz::testing
