/*
 * Checks that trim strips Unicode White_Space code points, such as NEL, no-break and ideographic
 * spaces, from both ends only. It keeps other code points such as zero-width space, and keeps
 * incomplete UTF-8 bytes as they are; is_blank is true exactly when trim leaves nothing.
 */
#include "common/unicode_trim.h"

#include <gtest/gtest.h>

namespace tz {
namespace {

TEST(Trim, RemovesEveryWhiteSpaceCodePointAtBothEndsOnly) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"  front\n", "front"},
      {"\t\v\f\r x y \u0085", "x y"},
      {"\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000a\u3000", "a"},
      {"a\u00A0b", "a\u00A0b"},
      {"\u200Bzero width stays\u200B", "\u200Bzero width stays\u200B"},  // not White_Space
      {"\xC2", "\xC2"},                                                  // broken UTF-8 is kept
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim(c.input), c.expected) << c.input;
}

TEST(Trim, BlankMeansEmptyAfterTrimming) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \n\u3000\u2007"));
  EXPECT_FALSE(is_blank(" . "));
}

}  // namespace
}  // namespace tz
