#pragma once

#include <string>
#include <string_view>

namespace tz {

// What becomes of a character cut off at the end of the text.
enum class CutEnd {
  drop,     // the text was cut by the program (a quote of input that stops inside a character)
  replace,  // the text is whole as it came (a name read from a file): a U+FFFD like any other fault
};

// The text as valid UTF-8: each broken sequence (its longest beginning that could still have been
// well-formed) and any other invalid byte become one U+FFFD each.
std::string to_valid_utf8(std::string_view text, CutEnd cut_end = CutEnd::drop);

}  // namespace tz
