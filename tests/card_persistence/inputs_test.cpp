/*
 * Unit tests for the decoders that turn page JSON into variant and note media inputs, for the JSON
 * written from card records, and for the dispatcher's per-key argument errors. decode_error runs a
 * decoder through a uniform function pointer and returns either the DecodeError text or
 * "<decoded>", so each case pairs an input with its exact message. The messages use one fixed
 * wording for missing fields, wrong types and wrong lengths. Command errors prefix that wording
 * with the key and command.
 */
#include "card_persistence/inputs.h"

#include <gtest/gtest.h>

#include "card_persistence/card_record.h"
#include "common/command_error.h"
#include "note_database.h"

namespace tz::card_persistence {
namespace {

// Only DecodeError is caught; any other exception escapes and fails the test.
std::string decode_error(const std::string& json_text, void (*decode)(const Json&)) {
  try {
    decode(Json::parse(json_text));
  } catch (const DecodeError& error) {
    return error.what();
  }
  return "<decoded>";
}

// These wrappers drop the decoded value so that every decoder fits the same pointer type.
void decode_cloze(const Json& value) { decode_cloze_variant(value); }
void decode_mask(const Json& value) { decode_image_occlusion_variant(value); }
void decode_media(const Json& value) { decode_note_media_input(value); }
void decode_reverse_list(const Json& value) { decode_reverse_variants(value); }

TEST(VariantInputDecoding, AcceptsObjectsAndArraysAndRefusesOtherShapesInReaderWords) {
  struct Case {
    const char* json;
    void (*decode)(const Json&);
    const char* error;
  };
  // The object form ignores key order and extra keys (gap, x), while the array form is positional
  // with exactly four elements. Fields are checked in order: a missing cardId is named before
  // back, and a null front is a type error before back is found missing. In ["c",1,"F"] the bad
  // element is reported ahead of the short length. Reverse lists must be arrays, may be empty, and
  // report the first bad element's error.
  const Case cases[] = {
      {R"({"cardId":"c","templateKey":"cloze:c1","front":"F","back":"B"})", decode_cloze, "<decoded>"},
      {R"({"gap":1,"back":"B","front":"F","templateKey":"cloze:c1","cardId":"c","x":[{}]})", decode_cloze, "<decoded>"},
      {R"(["c","cloze:c1","F","B"])", decode_cloze, "<decoded>"},
      {R"({"cardId":"c","templateKey":"k","front":"F"})", decode_cloze, "missing field `back`"},
      {R"({"templateKey":"k","front":"F"})", decode_cloze, "missing field `cardId`"},
      {R"({"cardId":"c","templateKey":"k","front":5,"back":"B"})", decode_cloze,
       "invalid type: integer `5`, expected a string"},
      {R"({"cardId":"c","templateKey":"k","front":null})", decode_cloze, "invalid type: null, expected a string"},
      {R"(["c","k","F"])", decode_cloze, "invalid length 3, expected struct ClozeVariantInput with 4 elements"},
      {R"(["c","k","F","B","extra"])", decode_mask,
       "invalid length 5, expected struct ImageOcclusionVariantInput with 4 elements"},
      {R"(["c",1,"F"])", decode_cloze, "invalid type: integer `1`, expected a string"},
      {R"("c")", decode_mask, "invalid type: string \"c\", expected struct ImageOcclusionVariantInput"},
      {R"(null)", decode_cloze, "invalid type: null, expected struct ClozeVariantInput"},
      {R"([])", decode_reverse_list, "<decoded>"},
      {R"({"cardId":"c"})", decode_reverse_list, "invalid type: map, expected a sequence"},
      {R"([["a","reverse:a-to-b","F","B"],{"cardId":"b"}])", decode_reverse_list, "missing field `templateKey`"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_error(c.json, c.decode), c.error) << c.json;
}

// Decoding keeps whitespace, including a non-breaking space; trimming happens later, when card
// records are built.
TEST(VariantInputDecoding, KeepsTextsExactlyAsSent) {
  auto variant = decode_cloze_variant(Json::parse(R"(["id", "cloze:c1", "  F\n", "\u00a0B"])"));
  EXPECT_EQ(variant.card_id, "id");
  EXPECT_EQ(variant.template_key, "cloze:c1");
  EXPECT_EQ(variant.front, "  F\n");
  EXPECT_EQ(variant.back, "\u00a0B");
}

// The sort order must be a JSON integer within i64. Both limits pass, and one past the maximum is
// an invalid value. Any float, even 1.0 or 1e2 (reported as 100.0), is a type error, and so is a
// quoted number.
TEST(NoteMediaInputDecoding, TakesSortOrderOnlyAsAnExactSigned64BitInteger) {
  struct Case {
    const char* sort_order;
    const char* error;
  };
  const Case cases[] = {
      {"0", "<decoded>"},
      {"-5", "<decoded>"},
      {"9223372036854775807", "<decoded>"},
      {"-9223372036854775808", "<decoded>"},
      {"9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64"},
      {"1.5", "invalid type: floating point `1.5`, expected i64"},
      {"1.0", "invalid type: floating point `1.0`, expected i64"},
      {"1e2", "invalid type: floating point `100.0`, expected i64"},
      {"\"3\"", "invalid type: string \"3\", expected i64"},
  };
  for (const auto& c : cases) {
    // The raw sort_order text is spliced in unquoted, so each case parses as JSON of that kind.
    std::string json = std::string(R"({"id":"m","role":"r","relativePath":"media/a.png","mimeType":"image/png",)") +
                       R"("originalName":"a.png","sortOrder":)" + c.sort_order + "}";
    EXPECT_EQ(decode_error(json, decode_media), c.error) << c.sort_order;
  }

  // The six-element array form keeps INT64_MIN exactly.
  auto media = decode_note_media_input(
      Json::parse(R"(["m","image-occlusion-source","media/a.png","image/png","a.png",-9223372036854775808])"));
  EXPECT_EQ(media.relative_path, "media/a.png");
  EXPECT_EQ(media.sort_order, INT64_MIN);
  EXPECT_EQ(decode_error(R"(["m","r","p","t","n"])", decode_media),
            "invalid length 5, expected struct NoteMediaInput with 6 elements");
  // An empty object names id, the first field, as missing.
  EXPECT_EQ(decode_error(R"({})", decode_media), "missing field `id`");
}

TEST(CardRecordJson, WritesTheFullAndTheSingleCardFormInKeyOrder) {
  // build_card_records trims front and back but keeps the template key " cloze:c1 " as it was
  // sent.
  auto records =
      build_card_records({{"c1", " cloze:c1 ", "  Frage\n", "\tAntwort "}}, "n1", "d1", "2024-05-01T10:00:00.000Z");
  EXPECT_EQ(card_records_json(records).dump(),
            R"([{"id":"c1","noteId":"n1","deckId":"d1","templateKey":" cloze:c1 ","front":"Frage","back":"Antwort",)"
            R"("createdAt":"2024-05-01T10:00:00.000Z"}])");
  // With no template key, the single-card form omits templateKey rather than writing null; the
  // other keys keep record order.
  CardRecord single{"c1", "n1", "d1", std::nullopt, "F", "B", "t"};
  EXPECT_EQ(card_record_json(single).dump(),
            R"({"id":"c1","noteId":"n1","deckId":"d1","front":"F","back":"B","createdAt":"t"})");
}

// Decoding failures reach the page as the dispatcher's argument error, before any database work.
TEST(NoteCommandArguments, DecodeInTableOrderAndNameTheFailingKey) {
  // A complete asset, used to show that a valid replacement reaches the database step.
  const Json good_asset = {{"id", "m"},
                           {"role", "image-occlusion-source"},
                           {"relativePath", "media/a.png"},
                           {"mimeType", "image/png"},
                           {"originalName", "a.png"},
                           {"sortOrder", 0}};
  struct Case {
    const char* command;
    Json args;
    const char* error;
  };
  // Keys are decoded in table order, and the first failure ends the call. In the create_cloze_note
  // case, deckId 7 is reported even though contentJson is missing and variants is "x". An absent
  // key gives a "missing required key" message, while a present but bad key is named in the error.
  // asset refuses null, and an empty replacementAsset object fails on its id. The unknown key
  // unread is ignored.
  const Case cases[] = {
      {"update_image_occlusion_note",
       {{"databasePath", "/nowhere/db"},
        {"cardId", "c"},
        {"contentJson", "{}"},
        {"replacementAsset", Json::object()},
        {"variants", Json::array()},
        {"updatedAt", "t"}},
       "invalid args `replacementAsset` for command `update_image_occlusion_note`: missing field `id`"},
      {"create_image_occlusion_note",
       {{"databasePath", "/nowhere/db"},
        {"noteId", "n"},
        {"deckId", "d"},
        {"contentJson", "{}"},
        {"asset", nullptr},
        {"variants", Json::array()},
        {"createdAt", "t"}},
       "invalid args `asset` for command `create_image_occlusion_note`: invalid type: null, expected struct "
       "NoteMediaInput"},
      {"create_image_occlusion_note",
       {{"databasePath", "/nowhere/db"},
        {"noteId", "n"},
        {"deckId", "d"},
        {"contentJson", "{}"},
        {"variants", Json::array()},
        {"createdAt", "t"}},
       "command create_image_occlusion_note missing required key asset"},
      {"create_cloze_note",
       {{"databasePath", "/nowhere/db"}, {"noteId", "n"}, {"deckId", 7}, {"variants", "x"}},
       "invalid args `deckId` for command `create_cloze_note`: invalid type: integer `7`, expected a string"},
      {"update_reverse_note",
       {{"databasePath", "/nowhere/db"},
        {"cardId", "c"},
        {"contentJson", "{}"},
        {"variants", Json::array({Json::array({"a", "reverse:a-to-b", "F"})})},
        {"updatedAt", "t"}},
       "invalid args `variants` for command `update_reverse_note`: invalid length 3, expected struct "
       "ReverseVariantInput with 4 elements"},
      {"create_single_card_note",
       {{"databasePath", "/nowhere/db"},
        {"cardId", "c"},
        {"noteId", "n"},
        {"deckId", "d"},
        {"cardType", "basic"},
        {"templateKey", "basic"},
        {"contentJson", "{}"},
        {"front", "F"},
        {"back", "B"}},
       "command create_single_card_note missing required key createdAt"},
      // Decoded and validated, then the database is opened: the file is missing.
      {"update_image_occlusion_note",
       {{"databasePath", "/nowhere/db"},
        {"cardId", "c"},
        {"contentJson", "{}"},
        {"variants", Json::array({testing::variant("c", "mask:1", "", "Label")})},
        {"updatedAt", "t"},
        {"unread", true}},
       "Datenbankdatei wurde nicht gefunden: /nowhere/db"},
      {"update_image_occlusion_note",
       {{"databasePath", "/nowhere/db"},
        {"cardId", "c"},
        {"contentJson", "{}"},
        {"replacementAsset", good_asset},
        {"variants", Json::array({testing::variant("c", "mask:1", "", "Label")})},
        {"updatedAt", "t"}},
       "Datenbankdatei wurde nicht gefunden: /nowhere/db"},
  };
  // command_failure catches every std::exception, so decode and database messages compare alike.
  for (const auto& c : cases) EXPECT_EQ(testing::command_failure(c.command, c.args), c.error) << c.args.dump();
}

}  // namespace
}  // namespace tz::card_persistence
