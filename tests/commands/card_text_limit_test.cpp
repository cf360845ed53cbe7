// Every note command holds each card text to the one card text limit, so whatever it stores a deck's
// list and a restore read back; a text at the limit is stored.
#include <gtest/gtest.h>

#include <string>

#include "database/sqlite.h"
#include "database/value_length_limit.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"
#include "support/testhost_process.h"

namespace tz::testing {
namespace {

// Puts a database holding deck-1 in the config folder where TesthostProcess looks, so the commands
// posted to the host write to it.
class CardTextLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(TesthostProcess::config_folder(dir_.path()));
    create_database(database());
    db::Connection connection(database().string(), SQLITE_OPEN_READWRITE);
    connection.exec(
        "INSERT INTO decks (id, name, created_at) VALUES ('deck-1', 'Biologie', '2024-01-01T00:00:00.000Z')");
  }

  std::filesystem::path database() const { return TesthostProcess::config_folder(dir_.path()) / "tavori-learn.db"; }

  // Counts cards through a read-only connection, to check that only the accepted texts were
  // stored.
  int cards() const {
    db::Connection connection(database().string(), SQLITE_OPEN_READONLY);
    auto statement = connection.prepare("SELECT COUNT(*) FROM cards");
    statement.step();
    return static_cast<int>(statement.integer_at(0));
  }

  TempDir dir_;
};

TEST_F(CardTextLimit, HoldsEveryCardTextOfEveryNoteCommandToTheLimit) {
  TesthostProcess host(dir_.path());
  // Exactly kMaxCardTextLength bytes. The next string is one byte more.
  const std::string at_limit(db::kMaxCardTextLength, 'x');
  const std::string over(db::kMaxCardTextLength + 1, 'x');
  // Two-byte letters: the limit counts bytes, not characters.
  std::string letters_over;
  // Each ä takes two bytes, so kMaxCardTextLength/2+1 letters make kMaxCardTextLength+2 bytes for
  // an even limit, or +1 for an odd one, while the letter count stays near half the limit.
  for (std::size_t i = 0; i < db::kMaxCardTextLength / 2 + 1; ++i) letters_over += "\xC3\xA4";
  const std::string refusal =
      "Der Kartentext ist zu lang (mehr als " + std::to_string(kMaxCardTextMebibytes) + " MiB).";

  // The counter gives every post fresh card and note ids, so accepted creates never collide.
  int note = 0;
  auto single = [&](const std::string& front, const std::string& back) {
    ++note;
    Json args = {{"databasePath", database().string()},
                 {"cardId", "c" + std::to_string(note)},
                 {"noteId", "n" + std::to_string(note)},
                 {"deckId", "deck-1"},
                 {"cardType", "basic"},
                 {"templateKey", "basic"},
                 {"contentJson", "{}"},
                 {"front", front},
                 {"back", back},
                 {"createdAt", "2024-01-01T00:00:00.000Z"}};
    return host.post("create_single_card_note", args.dump());
  };
  auto cloze = [&](const std::string& front, const std::string& back) {
    ++note;
    Json variant = {
        {"cardId", "c" + std::to_string(note)}, {"templateKey", "cloze:c1"}, {"front", front}, {"back", back}};
    Json args = {{"databasePath", database().string()},
                 {"noteId", "n" + std::to_string(note)},
                 {"deckId", "deck-1"},
                 {"contentJson", "{}"},
                 {"variants", Json::array({variant})},
                 {"createdAt", "2024-01-01T00:00:00.000Z"}};
    return host.post("create_cloze_note", args.dump());
  };
  struct Case {
    const char* label;
    HostAnswer answer;
    bool stored;
  };
  // Each lambda posts while the array is built, so the commands run in the order declared: the
  // over-limit texts first, then the two at the limit.
  const Case cases[] = {
      {"a basic question over the limit", single(over, "A"), false},
      {"a basic answer of letters over the limit", single("Q", letters_over), false},
      {"a cloze question over the limit", cloze(over, "A"), false},
      {"a cloze answer over the limit", cloze("Q", over), false},
      {"a basic question at the limit", single(at_limit, "A"), true},
      {"a cloze answer at the limit", cloze("Q", at_limit), true},
  };
  int stored = 0;
  for (const auto& c : cases) {
    if (c.stored) {
      EXPECT_EQ(c.answer.status, 200) << c.label << ": " << c.answer.body.substr(0, 200);
      ++stored;
    } else {
      EXPECT_EQ(c.answer.status, 400) << c.label;
      EXPECT_EQ(c.answer.body, refusal) << c.label;
    }
  }
  // Two accepted cases give two cards, so the refused posts left no card behind.
  EXPECT_EQ(cards(), stored);
}

}  // namespace
}  // namespace tz::testing
