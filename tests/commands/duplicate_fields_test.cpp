// A key given twice in one object of a request is refused by the host with the reader's
// duplicate-field error wherever a command reads it: the later value must never be stored unseen.
// Inside a value no command reads, it is skipped like the rest of that value.
#include <gtest/gtest.h>

#include <string>

#include "common/repeated_key_json.h"
#include "database/sqlite.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"
#include "support/testhost_process.h"

namespace tz::testing {
namespace {

// Each test gets its own temporary folder whose config folder holds a fresh database with the
// single deck 'deck-1', so every note request has a deck to point at.
class DuplicateFields : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(TesthostProcess::config_folder(dir_.path()));
    create_database(database());
    db::Connection connection(database().string(), SQLITE_OPEN_READWRITE);
    connection.exec(
        "INSERT INTO decks (id, name, created_at) VALUES ('deck-1', 'Biologie', '2024-01-01T00:00:00.000Z')");
  }

  // SetUp, cards() and opening() all derive the path from the same temporary folder, so the
  // requests name the very file the counts read.
  std::filesystem::path database() const { return TesthostProcess::config_folder(dir_.path()) / "tavori-learn.db"; }

  // The database path as the first member of a request body written by hand.
  std::string opening() const { return R"({"databasePath":)" + Json(database().string()).dump(); }

  // Counts rows through a separate read-only connection; the tests use it to see whether a refused
  // request stored anything.
  int cards() const {
    db::Connection connection(database().string(), SQLITE_OPEN_READONLY);
    auto statement = connection.prepare("SELECT COUNT(*) FROM cards");
    statement.step();
    return static_cast<int>(statement.integer_at(0));
  }

  TempDir dir_;
};

// Bodies go out as raw text through post, because a Json object built in code cannot hold a key
// twice.
TEST_F(DuplicateFields, AreRefusedInVariantsInTheImageAndAmongTheArgumentsWithNothingStored) {
  TesthostProcess host(dir_.path());
  // variant_twice is variant_ok with a second "front" at its end, so the first variant of that
  // array is valid and only the second repeats a key.
  const std::string variant_ok = R"({"cardId":"c1","templateKey":"cloze:c1","front":"{{c1::a}}","back":"a"})";
  const std::string variant_twice =
      R"({"cardId":"c1","templateKey":"cloze:c1","front":"{{c1::a}}","back":"a","front":"other"})";
  // The repeated "id" comes last, after every other asset field, and the refusal must still name
  // it.
  const std::string asset_twice =
      R"({"id":"m1","role":"image-occlusion-source","relativePath":"media/a.png","mimeType":"image/png",)"
      R"("originalName":"a.png","sortOrder":0,"id":"m2"})";
  struct Case {
    const char* label;
    const char* command;
    std::string body;
    const char* refusal;
  };
  // Each refusal names the argument read and the repeated key; for plugin:store|set and
  // plugin:sql|execute the repeat sits deep inside a value taken whole, so the whole value is
  // checked.
  const Case cases[] = {
      {"front twice in a cloze variant", "create_cloze_note",
       opening() + R"(,"noteId":"n1","deckId":"deck-1","contentJson":"{}","variants":[)" + variant_ok + "," +
           variant_twice + R"(],"createdAt":"2024-01-01T00:00:00.000Z"})",
       "invalid args `variants` for command `create_cloze_note`: duplicate field `front`"},
      {"a repeated argument", "create_single_card_note",
       opening() + R"(,"cardId":"c1","noteId":"n1","deckId":"deck-1","cardType":"basic","templateKey":"basic",)"
                   R"("contentJson":"{}","front":"Frage","back":"Antwort","front":"Andere",)"
                   R"("createdAt":"2024-01-01T00:00:00.000Z"})",
       "invalid args `front` for command `create_single_card_note`: duplicate field `front`"},
      {"id twice in the image of a note", "create_image_occlusion_note",
       opening() + R"(,"noteId":"n1","deckId":"deck-1","contentJson":"{}","asset":)" + asset_twice +
           R"(,"variants":[],"createdAt":"2024-01-01T00:00:00.000Z"})",
       "invalid args `asset` for command `create_image_occlusion_note`: duplicate field `id`"},
      {"a repeated argument of a shell service", "plugin:store|get", R"({"path":"settings.json","key":"a","key":"b"})",
       "invalid args `key` for command `plugin:store|get`: duplicate field `key`"},
      {"a repeated key deep in a value stored whole", "plugin:store|set",
       R"({"path":"settings.json","key":"a","value":{"list":[{"x":1,"x":2}]}})",
       "invalid args `value` for command `plugin:store|set`: duplicate field `x`"},
      {"a repeated key in a bound value", "plugin:sql|execute",
       R"({"db":"sqlite:nowhere.db","query":"SELECT ?","values":[{"x":1,"x":2}]})",
       "invalid args `values` for command `plugin:sql|execute`: duplicate field `x`"},
  };
  for (const auto& c : cases) {
    HostAnswer answer = host.post(c.command, c.body);
    EXPECT_EQ(answer.status, 400) << c.label;
    EXPECT_EQ(answer.body, c.refusal) << c.label;
  }
  // Zero cards after all six refusals shows the first case stored neither variant, not even its
  // valid one.
  EXPECT_EQ(cards(), 0);

  // The same cloze note with each key once is stored.
  HostAnswer stored =
      host.post("create_cloze_note", opening() + R"(,"noteId":"n1","deckId":"deck-1","contentJson":"{}","variants":[)" +
                                         variant_ok + R"(],"createdAt":"2024-01-01T00:00:00.000Z"})");
  // The same note with variant_ok alone is accepted, so the refusals above came from the repeated
  // keys and not from the rest of the body.
  EXPECT_EQ(stored.status, 200) << stored.body;
  EXPECT_EQ(cards(), 1);
}

TEST_F(DuplicateFields, InValuesNoCommandReadsAreSkippedWhateverTheValueIs) {
  TesthostProcess host(dir_.path());
  // "note" is given first as a number, then as an object whose nested "k" is not itself repeated
  // within one object.
  const std::string variant_with_repeated_extra =
      R"({"cardId":"c1","templateKey":"cloze:c1","front":"{{c1::a}}","back":"a","note":1,"note":{"k":[1,{"k":2}]}})";
  struct Case {
    const char* label;
    std::string extra_arguments;
    std::string variant;
  };
  const Case cases[] = {
      {"an extra argument given twice", R"("extra":1,"extra":2,)", variant_with_repeated_extra},
      {"a repeated key deep in an extra argument", R"("extra":{"a":[{"b":1,"b":[1,2]}]},)",
       R"({"cardId":"c1","templateKey":"cloze:c1","front":"{{c1::a}}","back":"a"})"},
      {"an unknown variant key given twice", "", variant_with_repeated_extra},
  };
  // expected both counts the stored notes and numbers the note ids, so the cases use n0, n1 and n2
  // and never collide.
  int expected = 0;
  for (const auto& c : cases) {
    std::string note = "n" + std::to_string(expected);
    std::string variant = c.variant;
    // The first "c1" with its quotes (four bytes) is the cardId value, since "cloze:c1" and
    // "{{c1::a}}" have no quote before c1; case 0 gets cardId "card-n0".
    variant.replace(variant.find("\"c1\""), 4, "\"card-" + note + "\"");
    HostAnswer stored = host.post("create_cloze_note", opening() + "," + c.extra_arguments + R"("noteId":")" + note +
                                                           R"(","deckId":"deck-1","contentJson":"{}","variants":[)" +
                                                           variant + R"(],"createdAt":"2024-01-01T00:00:00.000Z"})");
    EXPECT_EQ(stored.status, 200) << c.label << ": " << stored.body;
    // Counting only successes keeps the card count comparable after a failure; the last check then
    // demands all three.
    if (stored.status == 200) ++expected;
  }
  EXPECT_EQ(cards(), expected);
  EXPECT_EQ(expected, 3);
}

TEST(RepeatedKeyJson, MarksOnlyTheRepeatedKeyAndKeepsEqualKeysOfSeparateObjects) {
  Json parsed = parse_json_marking_repeated_keys(R"({"a":{"x":1},"b":[{"x":2},{"x":3}],"c":{"x":{"x":4}}})");
  EXPECT_EQ(parsed["c"]["x"]["x"], 4);
  // Equal keys in sibling or nested objects are not repeats, so a search from the root reports
  // none.
  EXPECT_FALSE(repeated_key_within(parsed));
  // Malformed text gives a discarded value instead of an exception.
  EXPECT_TRUE(parse_json_marking_repeated_keys("{not json").is_discarded());
  struct Case {
    const char* text;
    const char* pointer;
    const char* key;
  };
  // The pointer leads to the value kept under the repeated key, where the mark sits; the second
  // case repeats "a" three times and the third nests a further "k" inside the repeated value.
  const Case cases[] = {
      {R"({"a":1,"a":2})", "/a", "a"},
      {R"({"a":1,"a":{"b":[1]},"a":3,"z":0})", "/a", "a"},
      {R"({"v":[{"k":1},{"k":1,"k":[2,{"k":3}]}]})", "/v/1/k", "k"},
      {R"({"v":{"deep":{"k":{"q":1},"k":{"q":1}}}})", "/v/deep/k", "k"},
      {R"([{"k":1,"k":2}])", "/0/k", "k"},
  };
  for (const auto& c : cases) {
    Json marked = parse_json_marking_repeated_keys(c.text);
    EXPECT_EQ(repeated_key_of(marked.at(Json::json_pointer(c.pointer))), c.key) << c.text;
    // The search from the root must find the same key the mark at the pointer holds.
    EXPECT_EQ(repeated_key_within(marked), c.key) << c.text;
  }
  // The keys beside the repeated one keep their values.
  EXPECT_EQ(parse_json_marking_repeated_keys(R"({"a":1,"a":{"b":[1]},"a":3,"z":0})")["z"], 0);
}

}  // namespace
}  // namespace tz::testing
