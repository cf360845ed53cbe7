#include <gtest/gtest.h>

#include <string>

#include "common/unicode_trim.h"
#include "common/utf8_text.h"
#include "json/utf8_validation.h"

namespace tz {
namespace {

// The three readers of UTF-8 share one decoder but not one policy: the backup refuses anything not
// well-formed, answers replace each broken piece and drop a cut-off end, and trimming only looks at
// whether a complete sequence, whatever its form, is white space.
TEST(Utf8Decoder, EachReaderKeepsItsOwnRulesForMalformedSequences) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string input;
    bool backup_accepts;
    std::string answer_text;
    std::string trimmed;
  };
  const Case cases[] = {
      {"a\u00E9\u20AC\U0001F600", true, "a\u00E9\u20AC\U0001F600", "a\u00E9\u20AC\U0001F600"},
      {" \u00A0x\u3000", true, " \u00A0x\u3000", "x"},
      {"\xC0\xA0x", false, r + r + "x", "x"},                          // overlong space
      {"x\xE0\x80\xA0", false, "x" + r + r + r, "x"},                  // overlong space, three bytes
      {"\xF0\x80\x80\xA0x", false, r + r + r + r + "x", "x"},          // overlong space, four bytes
      {"\xED\xA0\x80", false, r + r + r, "\xED\xA0\x80"},              // surrogate
      {"\xF4\x90\x80\x80", false, r + r + r + r, "\xF4\x90\x80\x80"},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false, r + r + r + r, "\xF5\x80\x80\x80"},
      {"\xF8\x80\x80\x80\x80", false, r + r + r + r + r, "\xF8\x80\x80\x80\x80"},
      {"\xFF", false, r, "\xFF"},
      {"\x80 ", false, r + " ", "\x80"},       // stray continuation byte
      {"a\xE2\x82", false, "a", "a\xE2\x82"},  // cut off at the end
      {"\xF0\x9F\x98", false, "", "\xF0\x9F\x98"},
      {"\xE0\x80", false, r + r, "\xE0\x80"},      // cut off, but already overlong
      {"\xE2\x82x", false, r + "x", "\xE2\x82x"},  // broken inside the text
      {"\xF0\x9F\x98 x", false, r + " x", "\xF0\x9F\x98 x"},
      {"\xC2\x85", true, "\xC2\x85", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::is_valid_utf8(c.input), c.backup_accepts) << c.input;
    EXPECT_EQ(to_valid_utf8(c.input), c.answer_text) << c.input;
    EXPECT_EQ(trim(c.input), c.trimmed) << c.input;
  }
}

}  // namespace
}  // namespace tz
