#pragma once

#include <string>
#include <string_view>

namespace tz {

// The text as valid UTF-8: a character cut off at the end is dropped; a broken sequence elsewhere
// (a quote of input that stops inside a character, followed by the closing quote) and any other
// invalid byte become one U+FFFD each.
std::string to_valid_utf8(std::string_view text);

}  // namespace tz
