/*
 * Checks the fast backup readers against the strict ones. For each document or embedded JSON text
 * the fast path may refuse, but whatever it accepts the strict path must also accept, with
 * identical records compared through serialize_data. Small helpers build documents by splicing raw
 * members into fixed object text, so each edge case sits at a known depth and place. TrickleStream
 * and CountingVisitor drive the streaming reader. Its handed_on count must match the visitor calls
 * the strict stream decoder makes before the same point of refusal.
 */
#include "backup/backup_decoding_fast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_decoding.h"
#include "backup/backup_documents.h"
#include "backup_samples.h"
#include "common/command_error.h"

namespace tz::backup {
namespace {

// Hands its text on a few bytes at a time.
class TrickleStream : public json::ByteStream {
 public:
  TrickleStream(std::string_view text, std::size_t step) : text_(text), step_(step) {}
  // Each call copies at most step_ bytes, fewer when the caller's buffer or the rest of the text
  // is smaller, then drops them from the view. Once the text is used up it returns 0. Because the
  // text is held as a string_view, the caller's string must outlive the stream.
  std::size_t read(char* buffer, std::size_t capacity) override {
    const std::size_t count = std::min({capacity, step_, text_.size()});
    text_.copy(buffer, count);
    text_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view text_;
  std::size_t step_;
};

// Counts the calls it gets.
class CountingVisitor : public BackupRecordVisitor {
 public:
  // begin_list is counted alongside every visit, so calls is the number of calls a decoder has
  // made, of whatever kind. That is the unit handed_on is measured in.
  void begin_list(std::size_t) override { ++calls; }
  void visit(const BackupSubjectArea&) override { ++calls; }
  void visit(const BackupDeck&) override { ++calls; }
  void visit(const BackupNote&) override { ++calls; }
  void visit(const BackupCard&) override { ++calls; }
  void visit(const BackupReview&) override { ++calls; }
  void visit(const BackupCardMedia&) override { ++calls; }
  void visit(const BackupNoteMedia&) override { ++calls; }
  std::uint64_t calls = 0;
};

// What the strict decoder makes of a document: its records written out again, or nothing.
std::optional<std::string> strictly(const std::string& json) {
  // Comparing the re-serialized text rather than the structs makes any difference in a field or in
  // record order show up as a string mismatch. A DecodeError becomes nullopt so that a strict
  // refusal can be tested like a fast one.
  try {
    return serialize_data(decode_backup_data_strict(json));
  } catch (const DecodeError&) {
    return std::nullopt;
  }
}

// Turns check_json_text's throwing interface into a bool; any DecodeError counts as a refusal.
bool strict_text_check_passes(const std::string& text) {
  try {
    check_json_text(text);
    return true;
  } catch (const DecodeError&) {
    return false;
  }
}

// Builds depth opening brackets, the inner text, then depth closing ones; nested(3) gives
// "[[[]]]", three levels of arrays. Placed as a member value inside data_with's object, the result
// is one level deeper than depth.
std::string nested(int depth, const std::string& inner = "") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Every list but reviews is already present and empty, and members is spliced in before the
// closing brace, so it must begin with a comma. A case that adds no reviews list is therefore a
// document missing a required list.
std::string data_with(const std::string& members) {
  return R"({"decks": [], "notes": [], "cards": [], "cardMedia": [], "noteMedia": [])" + members + "}";
}

// The single review takes log_json and rating as raw JSON text, not quoted, so a caller can pass a
// quoted string, null or any number spelling. The default rating 3 with a log of "{}" makes a
// valid review.
std::string reviews_with(const std::string& log_json, const std::string& rating = "3") {
  return data_with(R"(, "reviews": [{"id": "r", "cardId": "c", "reviewedAt": "t", "scheduledAt": "t", "stateBefore": 0,
      "stateAfter": 1, "logJson": )" +
                   log_json + R"(, "rating": )" + rating + "}]");
}

// Puts decks last with one deck holding only id, name, description and createdAt. members is
// spliced inside that record, so it can add optional members or repeat a known one.
std::string deck_with(const std::string& members) {
  return R"({"notes": [], "cards": [], "reviews": [], "cardMedia": [], "noteMedia": [], "decks": [{"id": "d", "name": "n",
      "description": "", "createdAt": "t")" +
         members + "}]}";
}

// The fast reader may refuse anything, but what it accepts the strict decoder accepts with the very
// same records; the documents a backup normally holds it must accept.
TEST(FastBackupDecodingTest, AgreesWithTheStrictDecoderOnEveryDocumentItAccepts) {
  // fast_must_accept true makes a fast refusal a failure; false only allows the fast reader to
  // refuse, it does not require it.
  struct Case {
    std::string name;
    std::string json;
    bool fast_must_accept;
  };
  // The sample backup as serialize_data writes it, so the first case is exactly the text the
  // writer produces.
  const std::string written = serialize_data(samples::valid_backup().data);
  // Depth names count the data object itself: nested(119) inside it makes 120 levels. For the 126
  // to 128 deep cases the fast reader is free to refuse, whatever the strict decoder does.
  const Case cases[] = {
      {"a written backup", written, true},
      {"the same in one line", data_with(R"(, "reviews": [])"), true},
      {"defaults of a deck", deck_with(""), true},
      {"nulls where strings may be null", deck_with(R"(, "subjectAreaId": null, "coverPath": null, "sortOrder": -4)"),
       true},
      {"escapes and a surrogate pair", reviews_with(R"("{\"a\":\"\\u00e4\"} \t\n\u0000 \ud83d\ude00 \u00fc\/")"), true},
      {"unknown members of any shape",
       data_with(R"(, "reviews": [], "x": {"y": [1, 2.5, -0, 1e5, null, {"z": []}]}, "x": 1)"), true},
      {"an unknown number beyond every range", data_with(R"(, "reviews": [], "x": 1e400)"), false},
      {"unknown member nested 120 deep", data_with(R"(, "reviews": [], "deep": )" + nested(119)), true},
      {"the smallest rating", reviews_with(R"("{}")", "-9223372036854775808"), true},
      {"an unknown member of a record", deck_with(R"(, "ID": 5, "extra": {"sortOrder": "x"})"), true},
      {"unknown member nested 126 deep", data_with(R"(, "reviews": [], "deep": )" + nested(125)), false},
      {"unknown member nested 127 deep", data_with(R"(, "reviews": [], "deep": )" + nested(126)), false},
      {"unknown member nested 128 deep", data_with(R"(, "reviews": [], "deep": )" + nested(127)), false},
      {"a byte-order mark", "\xEF\xBB\xBF" + data_with(R"(, "reviews": [])"), false},
      {"text after the document", data_with(R"(, "reviews": [])") + " {}", false},
      {"a form feed after the document", data_with(R"(, "reviews": [])") + "\f", false},
      {"whitespace after the document", data_with(R"(, "reviews": [])") + " \r\n\t", false},
      {"a trailing comma", data_with(R"(, "reviews": [],)"), false},
      {"a lone high surrogate", reviews_with(R"("\ud800")"), false},
      {"a lone low surrogate", reviews_with(R"("\udc00")"), false},
      {"a high surrogate before a letter", reviews_with(R"("\ud800\u0041")"), false},
      {"a raw control character", reviews_with("\"a\x01b\""), false},
      {"an overlong encoding", reviews_with("\"\xC0\x80\""), false},
      {"an encoded surrogate", reviews_with("\"\xED\xA0\x80\""), false},
      {"a byte beyond Unicode", reviews_with("\"\xF5\x80\x80\x80\""), false},
      {"a rating of minus zero", reviews_with(R"("{}")", "-0"), false},
      {"a rating with a fraction", reviews_with(R"("{}")", "3.0"), false},
      {"a rating with an exponent", reviews_with(R"("{}")", "3e0"), false},
      {"a rating beyond the signed range", reviews_with(R"("{}")", "9223372036854775808"), false},
      {"a rating beyond every range", reviews_with(R"("{}")", "123456789012345678901234567890"), false},
      {"a rating as text", reviews_with(R"("{}")", R"("3")"), false},
      {"a log as null", reviews_with("null"), false},
      {"a duplicate member of a record", deck_with(R"(, "name": "again")"), false},
      {"a duplicate list", data_with(R"(, "reviews": [], "reviews": [])"), false},
      {"a missing list", R"({"decks": [], "notes": [], "cards": [], "cardMedia": [], "noteMedia": []})", false},
      {"subject areas as null", data_with(R"(, "reviews": [], "subjectAreas": null)"), false},
      {"a record as an array", data_with(R"(, "reviews": [["r", "c"]])"), false},
      {"a sort order as null", deck_with(R"(, "sortOrder": null)"), false},
      {"a document that is an array", "[]", false},
      {"an empty document", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both readers get the same text, though the strict result is only consulted when the fast
    // reader accepts.
    std::optional<BackupData> fast = decode_backup_data_fast(c.json);
    std::optional<std::string> strict = strictly(c.json);
    if (c.fast_must_accept) {
      EXPECT_TRUE(fast.has_value());
    }
    // After the must-accept check, a fast refusal skips the comparison, since refusing is always
    // permitted to the fast reader.
    if (!fast) continue;
    // ASSERT returns from the whole test, so one disagreement ends the loop before an empty strict
    // result could be dereferenced.
    ASSERT_TRUE(strict.has_value()) << "the fast reader accepted what the strict decoder refuses";
    EXPECT_EQ(serialize_data(*fast), *strict);
  }
}

// A long list keeps its order, and one bad record deep inside it makes the fast reader refuse.
TEST(FastBackupDecodingTest, LongListsKeepTheirOrderAndAnyBadRecordRefusesThem) {
  BackupData data = samples::valid_backup().data;
  // Adds 20,000 reviews with ratings cycling 1, 2, 3, 4 through i % 4 + 1 (i = 6 gives 3) and a
  // log repeating that rating. Every record therefore differs, and any reordering would change the
  // written text.
  for (int i = 0; i < 20'000; ++i) {
    data.reviews.push_back({"r-" + std::to_string(i), "c1", i % 4 + 1, "t" + std::to_string(i), "s", 1, 2,
                            R"({"rating":)" + std::to_string(i % 4 + 1) + "}"});
  }
  const std::string written = serialize_data(data);
  std::optional<BackupData> fast = decode_backup_data_fast(written);
  ASSERT_TRUE(fast.has_value());
  // Re-serializing the fast result and matching the written text byte for byte proves every record
  // came back with its values and in its order.
  EXPECT_EQ(serialize_data(*fast), written);
  // Read a few bytes at a time, as an entry being inflated may hand it over.
  BackupData streamed;
  CollectingVisitor collect(streamed);
  // A step of 7 splits member names, numbers and escapes across reads, so tokens straddling a read
  // boundary are exercised many times over.
  TrickleStream trickle(written, 7);
  std::uint64_t handed_on = 0;
  ASSERT_TRUE(decode_backup_data_stream_fast(trickle, collect, handed_on));
  EXPECT_EQ(serialize_data(streamed), written);

  for (const std::string& bad : {std::string(R"("stateAfter": 2.5)"), std::string(R"("stateAfter": null)")}) {
    SCOPED_TRACE(bad);
    std::string broken = written;
    // Searching only from review r-17345 skips the sample's own r1, which also has stateAfter 2,
    // and lands the broken record deep in the list. The pattern relies on serialize_data writing a
    // colon and one space. If the id is missing, the outer find gives npos, the inner search from
    // npos does too, and the assertion stops the case.
    const std::size_t at = broken.find(R"("stateAfter": 2)", broken.find(R"("id": "r-17345")"));
    ASSERT_NE(at, std::string::npos);
    // Only the pattern's own length is replaced, so the rest of the document stays byte-identical.
    // 2.5 puts a fraction and null puts a null where an integer is required, and both readers must
    // refuse either one.
    broken.replace(at, std::string(R"("stateAfter": 2)").size(), bad);
    EXPECT_FALSE(decode_backup_data_fast(broken).has_value());
    EXPECT_FALSE(strictly(broken).has_value());
  }
}

// Where the fast reader refuses part way, it has handed on exactly the calls the strict decoder
// makes first, so that the strict decoder can take over after them.
TEST(FastBackupDecodingTest, ARefusedStreamHandsOnWhatTheStrictDecoderHandsOnBeforeIt) {
  BackupData data = samples::valid_backup().data;
  // With 5,000 reviews, a refusal at review r-3210 comes after thousands of handed-on calls, so a
  // miscount in handed_on cannot hide.
  for (int i = 0; i < 5'000; ++i) {
    data.reviews.push_back({"r-" + std::to_string(i), "c1", 3, "t", "s", 1, 2, "{}"});
  }
  const std::string written = serialize_data(data);
  const std::string at_review = R"("id": "r-3210")";
  const std::string at_list = R"("cardMedia": [)";
  struct Case {
    std::string text;
    bool strict_reads_on;  // the strict decoder accepts what the fast reader refuses
  };
  const Case cases[] = {
      {written.substr(0, written.find(at_review)) + R"("id": 5)" +
           written.substr(written.find(at_review) + at_review.size()),
       false},
      {written.substr(0, written.find(at_list)) + R"("card\u004dedia": [)" +
           written.substr(written.find(at_list) + at_list.size()),
       true},
      {written.substr(0, written.size() - 2), false},
  };
  for (const Case& c : cases) {
    // The texts are long, so only their last 100 characters are traced; each is longer than 100,
    // so the substr start stays in range.
    SCOPED_TRACE(c.text.substr(c.text.size() - 100));
    CountingVisitor strict;
    json::TextStream strict_input(c.text);
    // The strict decoder's refusal is expected in two of the cases and ignored; only how many
    // calls it made before stopping matters.
    try {
      decode_backup_data_stream(strict_input, strict);
    } catch (const DecodeError&) {
    }
    CountingVisitor fast;
    json::TextStream fast_input(c.text);
    std::uint64_t handed_on = 0;
    // Every case must be refused by the fast reader, and handed_on must equal the visitor calls it
    // actually made, so a caller knows exactly how many strict calls were already covered.
    EXPECT_FALSE(decode_backup_data_stream_fast(fast_input, fast, handed_on));
    EXPECT_EQ(handed_on, fast.calls);
    // When the strict decoder reads on, the fast reader stopped earlier: fewer calls than strict,
    // but more than 5,000. That shows the review records ahead of the escaped name were all handed
    // on first. Otherwise both must stop at the same call.
    if (c.strict_reads_on) {
      EXPECT_LT(handed_on, strict.calls);
      EXPECT_GT(handed_on, 5'000u);
    } else {
      EXPECT_EQ(handed_on, strict.calls);
    }
  }
}

TEST(FastBackupDecodingTest, AcceptsOnlyTextsThatTheStrictCheckAccepts) {
  struct Case {
    std::string text;
    bool fast_must_accept;
  };
  // Texts containing a NUL byte are built with explicit lengths, since a plain literal would end
  // at the NUL. A checker that stopped there would accept "1" and so would not be tested on the
  // NUL itself.
  const Case cases[] = {
      {R"({"rating":3,"due":"2026-12-20T08:00:00.000Z","stability":12.5})", true},
      {"null", true},
      {" \"x\" ", true},
      {"-1.5e-3", true},
      {nested(100), true},
      {nested(126), false},
      {nested(127), false},
      {nested(128), false},
      {"", false},
      {" ", false},
      {"1 2", false},
      {"[1,]", false},
      {"01", false},
      {"-0", false},
      {"1e400", false},
      {"tru", false},
      {"\f1", false},
      {"\xEF\xBB\xBF{}", false},
      {R"("\udc00")", false},
      {R"("\ud800x")", false},
      {std::string("\"a\0b\"", 5), false},
      {std::string("1\0", 2), false},
  };
  // One FastJsonTextCheck is reused for all cases, so its answer for a text must not depend on the
  // texts checked before it.
  FastJsonTextCheck fast;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const bool accepted = fast.accepts(c.text);
    if (c.fast_must_accept) {
      EXPECT_TRUE(accepted);
    }
    // Only acceptance must agree with the strict check; a fast refusal is never a failure unless
    // the case demands acceptance.
    if (accepted) {
      EXPECT_TRUE(strict_text_check_passes(c.text)) << "the fast check accepted what the strict check refuses";
    }
  }
}

}  // namespace
}  // namespace tz::backup
