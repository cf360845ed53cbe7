/*
 * Pins down the strict decoders for the backup manifest, the data document and embedded JSON
 * texts: which inputs they accept, which defaults missing members take, and how each refusal's
 * message begins. Cases are tables of text plus expected outcome, run through decode_error, which
 * maps a DecodeError to its message and success to an empty string. fails_with then compares only
 * a prefix of that message. The last test feeds the same documents to the stream decoder in steps
 * of 1, 3 and 4096 bytes. It requires the same records, list order and error text as the in-memory
 * decoder.
 */
#include "backup/backup_decoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/command_error.h"

namespace tz::backup {
namespace {

// nested_arrays(3) gives "[[[]]]": depth levels of arrays with nothing inside.
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// version is spliced in raw, so any JSON value can stand there. counts_tail lands inside counts
// after mediaCount and extra_member inside the outer object after counts, so each must start with
// a comma.
std::string manifest_with(const std::string& version, const std::string& counts_tail = "",
                          const std::string& extra_member = "") {
  return R"({"format": "tavori-learn-backup", "version": )" + version +
         R"(, "appVersion": "0.1.0", "exportedAt": "x", "scope": "all", "includesLearningProgress": true, )" +
         R"("counts": {"deckCount": 0, "noteCount": 0, "cardCount": 0, "reviewCount": 0, "mediaCount": 0)" +
         counts_tail + "}" + extra_member + "}";
}

template <class Decode>
std::string decode_error(Decode decode, const std::string& text) {
  // A DecodeError becomes its message and success an empty string; other exception types are not
  // caught and fail the test.
  try {
    decode(text);
    return "";
  } catch (const DecodeError& error) {
    return error.what();
  }
}

// Only the start of the reader's text: the location that follows is the parser's business.
::testing::AssertionResult fails_with(const std::string& error, const std::string& expected_start) {
  // An empty expected_start demands success. Otherwise rfind from position 0 can only match at the
  // start, making this a prefix test, so the line and column after the prefix are ignored.
  if (expected_start.empty() ? error.empty() : error.rfind(expected_start, 0) == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "error \"" << error << "\" does not start with \"" << expected_start << "\"";
}

TEST(BackupReadDecodingTest, ManifestMembersMustFitTheirTypesExactly) {
  struct Case {
    std::string text;
    std::string error_start;  // "" for success
  };
  // 4294967295 is the largest u32 and is accepted, while one more is refused. subjectAreaCount
  // takes the largest u64, but a number one past it is reported as floating point. Duplicates of
  // known fields are refused, while a repeated unknown member or a differently cased "Format" is
  // ignored.
  const Case cases[] = {
      {manifest_with("2"), ""},
      {manifest_with("4294967295"), ""},
      {manifest_with("4294967296"), "invalid value: integer `4294967296`, expected u32 at line 1"},
      {manifest_with("-1"), "invalid value: integer `-1`, expected u32"},
      {manifest_with("2.5"), "invalid type: floating point `2.5`, expected u32"},
      {manifest_with("2e0"), "invalid type: floating point `2e0`, expected u32"},
      {manifest_with("\"2\""), "invalid type: string \"2\", expected u32"},
      {manifest_with("null"), "invalid type: null, expected u32"},
      {manifest_with("2", ", \"subjectAreaCount\": 18446744073709551615"), ""},
      {manifest_with("2", ", \"subjectAreaCount\": 18446744073709551616"), "invalid type: floating point"},
      {manifest_with("2", ", \"subjectAreaCount\": -1"), "invalid value: integer `-1`, expected u64"},
      {manifest_with("2", ", \"deckCount\": 1"), "duplicate field `deckCount`"},
      {manifest_with("2", ", \"unknown\": 1, \"unknown\": {\"deep\": [1, {\"a\": null}]}"), ""},
      {manifest_with("2", "", ", \"format\": \"again\""), "duplicate field `format`"},
      {manifest_with("2", "", ", \"Format\": 5"), ""},
      {manifest_with("2", ", \"extra\": " + nested_arrays(125)), ""},  // 127 levels with the two objects around
      {manifest_with("2", ", \"extra\": " + nested_arrays(126)), "recursion limit exceeded at line 1"},
      {manifest_with("2") + " \r\n\t", ""},
      {manifest_with("2") + " {}", "parse error at line 1"},
      {"\xEF\xBB\xBF" + manifest_with("2"), "unexpected byte-order mark at line 1, column 1"},
      {"[]", "invalid type: sequence, expected struct BackupManifestFile"},
      {"\"manifest\"", "invalid type: string \"manifest\", expected struct BackupManifestFile"},
      {"", "parse error at line 1, column 1"},
      {R"({"format": "tavori-learn-backup"})", "missing field `version`"},
      {R"({"format": 1})", "invalid type: integer `1`, expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 200));
    EXPECT_TRUE(fails_with(decode_error(decode_backup_manifest, c.text), c.error_start));
  }

  BackupManifestFile manifest = decode_backup_manifest(manifest_with("1"));
  EXPECT_EQ(manifest.version, 1u);
  EXPECT_EQ(manifest.counts.subject_area_count, 0u);  // missing means 0
  EXPECT_TRUE(manifest.includes_learning_progress);
  EXPECT_TRUE(fails_with(
      decode_error(decode_backup_manifest, R"({"format": "f", "version": 2, "appVersion": "a", "exportedAt": "e",
        "scope": "all", "includesLearningProgress": 1, "counts": {}})"),
      "invalid type: integer `1`, expected a boolean at line 2"));
}

TEST(BackupReadDecodingTest, DataRecordsTakeTheirDefaultsAndRefuseEverythingElse) {
  // Unlike the fast test's helper, this one already holds all six lists including reviews, so
  // adding a reviews member makes a duplicate.
  auto data_with = [](const std::string& member) {
    return R"({"decks": [], "notes": [], "cards": [], "reviews": [], "cardMedia": [], "noteMedia": [])" + member + "}";
  };
  const std::string deck = R"({"id": "d", "name": "n", "description": "", "createdAt": "t")";
  const std::string review =
      R"({"id": "r", "cardId": "c", "reviewedAt": "t", "scheduledAt": "t", "stateBefore": 0, "stateAfter": 1, "logJson": "{}", "rating": )";
  struct Case {
    std::string text;
    std::string error_start;
  };
  // A subject area needs sortOrder, yet a deck may omit it (read as 0 below); a deck's sortOrder
  // still refuses null. The case with 9223372036854775807 is refused only because data_with
  // already has reviews, so it tests the duplicate. The range cases give reviews alone: one past
  // the i64 maximum is refused, and the minimum, -9223372036854775808, is accepted.
  const Case cases[] = {
      {data_with(""), ""},
      {R"({"notes": [], "cards": [], "reviews": [], "cardMedia": [], "noteMedia": []})", "missing field `decks`"},
      {data_with(R"(, "subjectAreas": null)"), "invalid type: null, expected a sequence"},
      {data_with(R"(, "subjectAreas": {})"), "invalid type: map, expected a sequence"},
      {data_with(R"(, "subjectAreas": [5])"), "invalid type: integer `5`, expected struct BackupSubjectArea"},
      {data_with(R"(, "subjectAreas": [["s", "n", 0, "t"]])"),
       "invalid type: sequence, expected struct BackupSubjectArea"},
      {data_with(R"(, "subjectAreas": [{"id": "s", "name": "n", "createdAt": "t"}])"), "missing field `sortOrder`"},
      {R"({"decks": [)" + deck +
           R"(, "sortOrder": null}], "notes": [], "cards": [], "reviews": [], "cardMedia": [], "noteMedia": []})",
       "invalid type: null, expected i64"},
      {R"({"decks": [)" + deck +
           R"(, "id": "again"}], "notes": [], "cards": [], "reviews": [], "cardMedia": [], "noteMedia": []})",
       "duplicate field `id`"},
      {R"({"decks": [)" + deck +
           R"(, "coverPath": 3}], "notes": [], "cards": [], "reviews": [], "cardMedia": [], "noteMedia": []})",
       "invalid type: integer `3`, expected a string or null"},
      {data_with(R"(, "reviews": [)" + review + "9223372036854775807}]"), "duplicate field `reviews`"},
      {R"({"decks": [], "notes": [], "cards": [], "cardMedia": [], "noteMedia": [], "reviews": [)" + review +
           "9223372036854775808}]}",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"decks": [], "notes": [], "cards": [], "cardMedia": [], "noteMedia": [], "reviews": [)" + review +
           "-9223372036854775808}]}",
       ""},
      {R"({"decks": [], "notes": [], "cards": [], "cardMedia": [], "noteMedia": [], "reviews": [)" + review + "1.0}]}",
       "invalid type: floating point `1.0`, expected i64"},
      {data_with(R"(, "decks2": [)" + deck + "}]"), ""},
      {data_with(R"(, "x": ")" + std::string("\xFF") + "\""), "parse error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(fails_with(decode_error(decode_backup_data, c.text), c.error_start));
  }

  // A differently cased "ID" is an unknown member and is ignored, and a card's noteId may be an
  // explicit null. Members left out read as absent, or 0 for sortOrder.
  BackupData data = decode_backup_data(R"({"decks": [)" + deck + R"(, "ID": "ignored"}], "notes": [], "cards": [
      {"id": "c", "deckId": "d", "front": "f", "back": "b", "createdAt": "t", "noteId": null}],
      "reviews": [], "cardMedia": [], "noteMedia": []})");
  ASSERT_EQ(data.decks.size(), 1u);
  EXPECT_EQ(data.decks[0].sort_order, 0);
  EXPECT_FALSE(data.decks[0].subject_area_id);
  EXPECT_FALSE(data.decks[0].cover_path);
  ASSERT_EQ(data.cards.size(), 1u);
  EXPECT_FALSE(data.cards[0].note_id);
  EXPECT_FALSE(data.cards[0].template_key);
  EXPECT_FALSE(data.cards[0].fsrs_state);
  EXPECT_TRUE(data.subject_areas.empty());
}

TEST(BackupReadDecodingTest, EmbeddedJsonTextsMustBeOneValueAtMost127Deep) {
  struct Case {
    std::string text;
    bool valid;
  };
  // Surrounding whitespace is allowed, but a second value, a trailing comma, a byte-order mark or
  // empty text is not. Repeated keys inside an embedded text are accepted, unlike in the backup's
  // records.
  const Case cases[] = {
      {"null", true},
      {" {\"a\": [1, 2.5e3, \"x\"]}\n", true},
      {"\"just a string\"", true},
      {nested_arrays(127), true},
      {nested_arrays(128), false},
      {"", false},
      {"{} {}", false},
      {"{\"a\": 1,}", false},
      {"\xEF\xBB\xBF{}", false},
      {"{\"a\": 1, \"a\": 2}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(decode_error(check_json_text, c.text).empty(), c.valid);
  }
  // The limit trips at the 128th opening bracket, so the column reported is 128.
  EXPECT_EQ(decode_error(check_json_text, nested_arrays(128)), "recursion limit exceeded at line 1, column 128");
}

// Hands its text on a few bytes at a time, as an entry being inflated may.
class TrickleStream : public json::ByteStream {
 public:
  // Takes its own copy of the text, so the caller's string need not outlive the stream.
  TrickleStream(std::string text, std::size_t step) : text_(std::move(text)), step_(step) {}
  // Copies at most step_ bytes from offset at_, capped by the buffer and by what is left. At the
  // end text_.size() - at_ is 0, so it returns 0.
  std::size_t read(char* buffer, std::size_t capacity) override {
    std::size_t count = std::min({capacity, step_, text_.size() - at_});
    text_.copy(buffer, count, at_);
    at_ += count;
    return count;
  }

 private:
  std::string text_;
  std::size_t step_;
  std::size_t at_ = 0;
};

// Appends every record to the list of its kind in data and notes each begin_list index. A streamed
// run can then be compared with decode_backup_data_strict and its list order checked.
class Collect : public BackupRecordVisitor {
 public:
  void visit(const BackupSubjectArea& r) override { data.subject_areas.push_back(r); }
  void visit(const BackupDeck& r) override { data.decks.push_back(r); }
  void visit(const BackupNote& r) override { data.notes.push_back(r); }
  void visit(const BackupCard& r) override { data.cards.push_back(r); }
  void visit(const BackupReview& r) override { data.reviews.push_back(r); }
  void visit(const BackupCardMedia& r) override { data.card_media.push_back(r); }
  void visit(const BackupNoteMedia& r) override { data.note_media.push_back(r); }
  void begin_list(std::size_t index) override { lists.push_back(index); }
  BackupData data;
  std::vector<std::size_t> lists;
};

// However the bytes arrive, the stream gives the records, the lists in document order and the
// error texts (with their line and column) of the document decoded from memory.
TEST(BackupReadDecodingTest, AStreamedDocumentDecodesAsTheSameTextInMemory) {
  const std::string deck = R"({"id": "d1", "name": "D", "description": "", "createdAt": "t"})";
  const std::string review =
      R"({"id": "r1", "cardId": "c1", "rating": 3, "reviewedAt": "t", "scheduledAt": "t", "stateBefore": 0,
 "stateAfter": 2, "logJson": "{\"a\": 1}"})";
  // The first case puts reviews before decks and ends in whitespace, and the second has two
  // reviews. The rest fail in different places: a card with a numeric id, a duplicate decks list,
  // a byte-order mark, a document cut off after decks, and text after the end.
  const std::string cases[] = {
      R"({"reviews": [)" + review + R"(], "decks": [)" + deck + R"(], "notes": [], "cards": [],
  "cardMedia": [], "noteMedia": []}  )",
      R"({"decks": [)" + deck + R"(], "notes": [], "cards": [], "reviews": [)" + review + R"(, )" + review +
          R"(], "cardMedia": [], "noteMedia": []})",
      R"({"decks": [)" + deck + R"(], "notes": [],
  "cards": [{"id": 1}], "reviews": [], "cardMedia": [], "noteMedia": []})",
      R"({"decks": [)" + deck + R"(], "decks": []})",
      "\xEF\xBB\xBF{}",
      R"({"decks": [)" + deck + "]",
      R"({"decks": [], "notes": [], "cards": [], "reviews": [], "cardMedia": [], "noteMedia": []} x)",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    // The in-memory strict decoder sets the expectation, both the error text with its line and
    // column and, when that is empty, success.
    const std::string expected_error = decode_error(decode_backup_data_strict, text);
    // A step of 1 splits every token, 3 splits them unevenly, and 4096 hands most of these short
    // documents over in one read.
    for (std::size_t step : {1u, 3u, 4096u}) {
      Collect sink;
      TrickleStream stream(text, step);
      std::string error;
      try {
        decode_backup_data_stream(stream, sink);
      } catch (const DecodeError& e) {
        error = e.what();
      }
      EXPECT_EQ(error, expected_error);
      if (expected_error.empty()) {
        BackupData data = decode_backup_data_strict(text);
        EXPECT_EQ(sink.data, data);
        // begin_list receives the list's index rather than its position in the text: reviews is 4
        // and decks 1. The first call therefore shows which list the document opened with.
        EXPECT_EQ(sink.lists.front(), text.find("\"reviews\"") < text.find("\"decks\"") ? 4u : 1u);
      }
    }
  }
}

}  // namespace
}  // namespace tz::backup
